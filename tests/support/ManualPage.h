// A section of one of the source tree's manual pages, for the suites that hold a page's
// tables to the code's.
#ifndef MANUALPAGE_H
#define MANUALPAGE_H

#include <QString>

class ManualPage
{
public:
    // The text of ".SS HEADING" in docs/man/PAGE up to the next section; empty when the page
    // or the section is missing.
    static QString section(const QString& page, const QString& heading);
};

#endif
