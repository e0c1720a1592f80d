#ifndef HOSTLANGUAGE_H
#define HOSTLANGUAGE_H

#include <QString>
#include <QStringList>

// The console's language for a host: the one asked for, else the system locale's. English is
// the source language and needs no translation.
class HostLanguage
{
public:
    // Installs the console's translation (and Qt's own, where Debian's is present) into the
    // application. Returns the one line to print on standard error when the language has no
    // translation and the console stays in English; empty otherwise.
    static QString install(const QString& requested);

    // Languages compiled into the library, such as "de" and "zh_CN".
    static QStringList available();
};

#endif
