/*
 * Keeps a table from class name to creator function and answers Qt's accessibility lookups from it
 * through one installed factory. A lookup enters at create(), which uses an entry only if the
 * object lies in a marked scope; a null answer leaves the object to Qt's other factories. Both
 * markScope() and add() install the factory first, so they may be called in either order.
 */
#include "widgets/AccessibleFactory.h"

#include "widgets/ComboBoxAccessible.h"
#include "widgets/StatusVoice.h"
#include "widgets/StatusVoiceAccessible.h"

#include <QAccessible>
#include <QComboBox>
#include <QHash>
#include <QWidget>

namespace {

const char* const ScopeProperty = "orvAccessibleScope";

QHash<QString, AccessibleFactory::Creator>& creators()
{
    static QHash<QString, AccessibleFactory::Creator> table;
    return table;
}

QAccessibleInterface* comboBox(QObject* object)
{
    auto* box = qobject_cast<QComboBox*>(object);
    return box ? new ComboBoxAccessible(box) : nullptr;
}

QAccessibleInterface* statusVoice(QObject* object)
{
    auto* voice = qobject_cast<StatusVoice*>(object);
    return voice ? new StatusVoiceAccessible(voice) : nullptr;
}

// Qt asks again with each base class's name while the answer is null, so a QComboBox subclass
// without an entry still arrives here as "QComboBox".
QAccessibleInterface* create(const QString& className, QObject* object)
{
    const auto found = creators().constFind(className);
    if (found == creators().constEnd() || !AccessibleFactory::inScope(object))
        return nullptr;
    return (*found)(object);
}

void installOnce()
{
    // The static's initialiser runs once. As add() calls this before inserting, its creator for
    // "QComboBox" replaces the built-in one.
    static const bool installed = [] {
        creators().insert(QStringLiteral("QComboBox"), &comboBox);
        creators().insert(QStringLiteral("StatusVoice"), &statusVoice);
        QAccessible::installFactory(&create);
        return true;
    }();
    Q_UNUSED(installed);
}

} // namespace

void AccessibleFactory::markScope(QWidget* widget)
{
    installOnce();
    if (widget)
        widget->setProperty(ScopeProperty, true);
}

void AccessibleFactory::add(const char* className, Creator creator)
{
    installOnce();
    creators().insert(QString::fromLatin1(className), creator);
}

bool AccessibleFactory::inScope(const QObject* object)
{
    for (const QObject* o = object; o; o = o->parent())
        if (o->property(ScopeProperty).toBool())
            return true;
    return false;
}
