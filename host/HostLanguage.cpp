/*
 * Chooses and installs the translators for the console's language and reports, as one line of
 * text, what will not show as asked. install() loads .qm files from the resource directory and
 * needs an application object, which then owns the translators. glyphNote() passes sample texts
 * through the installed translators and tests their characters against the application's font, so
 * it tells something about a language only after install().
 */
#include "host/HostLanguage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QTranslator>
#include <algorithm>

namespace {
const char* const TranslationDir = ":/OrvConfig/i18n";
const char* const FilePrefix = "orvconfig_";

// What the console shows first: its title, the tree and the page buttons.
const char* const Sample[][2] = {
    {"OrvConsole", "Remote Config"},   {"TreeModel", "System Config"}, {"TreeModel", "Version"},
    {"TreeModel", "Net Config"},       {"TreeModel", "Encode Config"}, {"TreeModel", "Rcord Config"},
    {"TreeModel", "Storage Config"},   {"TreeModel", "Storage Management"},
    {"OrvDlg", "Refresh"},             {"OrvDlg", "Save"}};
constexpr int ShownMissing = 8;

bool isEnglish(const QString& requested, const QLocale& locale)
{
    if (requested == QLatin1String("C") || requested == QLatin1String("POSIX"))
        return true;
    // A name QLocale does not know also comes back as the C locale; that is not English.
    if (!requested.isEmpty() && locale.language() == QLocale::C)
        return false;
    // The C locale gets this far only for an empty request, when the system itself runs in it.
    return locale.language() == QLocale::English || locale.language() == QLocale::C;
}
}

QStringList HostLanguage::available()
{
    QStringList names;
    // "orvconfig_de.qm" loses the ten characters of the prefix and the three of ".qm", leaving
    // "de". The prefix is cut without a check, so a .qm file in this directory must carry it.
    for (const QString& file : QDir(QLatin1String(TranslationDir)).entryList({QLatin1String("*.qm")}, QDir::Files, QDir::Name))
        names << file.mid(int(qstrlen(FilePrefix))).chopped(3);
    return names;
}

QString HostLanguage::install(const QString& requested)
{
    // Only locale names: the text is also echoed on the terminal.
    static const QRegularExpression localeName(QStringLiteral("^[A-Za-z]{1,8}([_-][A-Za-z0-9]{1,8}){0,3}([.@][A-Za-z0-9_-]{1,16})*$"));
    // Names such as "zh_CN" and "de_DE.UTF-8" pass; an empty request is allowed and means the
    // system locale.
    const bool wellFormed = requested.isEmpty() || localeName.match(requested).hasMatch();
    const QLocale locale = requested.isEmpty() ? QLocale::system() : QLocale(requested);
    if (wellFormed && isEnglish(requested, locale))
        return QString();

    auto* console = new QTranslator(QCoreApplication::instance());
    // load() goes from the specific name to the general one, so de_AT can be served by
    // orvconfig_de.qm.
    if (!wellFormed || !console->load(locale, QLatin1String("orvconfig"), QLatin1String("_"), QLatin1String(TranslationDir))) {
        delete console;
        const QString name = !wellFormed ? QStringLiteral("(not a language name)")
                             : requested.isEmpty() ? locale.name() : requested;
        return QStringLiteral("no translation for %1; the console stays in English (available: %2)")
            .arg(name, available().join(QLatin1String(", ")));
    }
    QCoreApplication::installTranslator(console);

    auto* qt = new QTranslator(QCoreApplication::instance());
    // Qt's own texts are optional: without this file the console's translation stays installed and
    // nothing is reported.
    if (qt->load(locale, QLatin1String("qtbase"), QLatin1String("_"), QLibraryInfo::location(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qt);
    else
        delete qt;
    return QString();
}

QString HostLanguage::missingGlyphs(const QString& text, const QFont& font)
{
    const QFontMetrics metrics(font);
    QString missing;
    for (const QChar c : text)
        if (!c.isSpace() && !missing.contains(c) && !metrics.inFont(c))
            missing += c;
    return missing;
}

QString HostLanguage::glyphNote(const QString& language)
{
    QString sample;
    // translate() returns the source text when it finds no entry, so the pairs in Sample must
    // match the console's source strings letter for letter, odd spellings included.
    for (const auto& text : Sample)
        sample += QCoreApplication::translate(text[0], text[1]);
    const QString missing = missingGlyphs(sample, QGuiApplication::font());
    if (missing.isEmpty())
        return QString();
    // With 20 missing characters the line says 20 and shows the first 8. The two-argument arg()
    // fills %2 and %3 in one pass, so a percent sign in the language name is not taken for a
    // marker.
    return QStringLiteral("no installed font can draw %1 characters of the console's %2 texts, such as %3; they "
                          "show as boxes. Install a font that has them (for Chinese: fonts-noto-cjk)")
        .arg(missing.size())
        .arg(language, missing.left(ShownMissing));
}
