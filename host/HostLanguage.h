#ifndef HOSTLANGUAGE_H
#define HOSTLANGUAGE_H

#include <QFont>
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

    // The one line to print on standard error when the application's font, with every font it
    // falls back on, cannot draw the translated texts installed (Chinese without a CJK font);
    // empty when it can. LANGUAGE names the language in that line.
    static QString glyphNote(const QString& language);
    // The characters of TEXT, each once, that FONT cannot draw; spaces do not count.
    static QString missingGlyphs(const QString& text, const QFont& font);
};

#endif
