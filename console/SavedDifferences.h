// What the recorder stored differently from what a Save sent, in the page's own words, from
// the two records. Widget free.
#ifndef SAVEDDIFFERENCES_H
#define SAVEDDIFFERENCES_H

#include "records/PageRegistry.h"

#include <QByteArray>
#include <QStringList>

namespace SavedDifferences {

// One line for each setting the page names that came back changed, such as "The recorder
// stored Bit Rate 2048 instead of 3000 (channel 2, main stream)"; empty when there is none
// it can name. The settings the user changed (those where before, the record the save
// started from, differs from sent) come first.
QStringList describe(PageKind kind, const QByteArray& before, const QByteArray& sent,
                     const QByteArray& stored);

}

#endif
