#ifndef ACCESSIBLEFACTORY_H
#define ACCESSIBLEFACTORY_H

#include <QString>

class QAccessibleInterface;
class QObject;
class QWidget;

// Accessible interfaces of this library's own, where Qt's fall short for a screen reader. They
// apply inside the windows and pages marked as scopes only, never to the host's own widgets.
class AccessibleFactory
{
public:
    using Creator = QAccessibleInterface* (*)(QObject* object);

    // Marks WIDGET and everything in it as the library's own. Mark before making children.
    static void markScope(QWidget* widget);
    // CREATOR makes the interface for objects of class CLASSNAME (or of a subclass that has
    // no creator of its own) inside a scope.
    static void add(const char* className, Creator creator);
    static bool inScope(const QObject* object);
};

#endif
