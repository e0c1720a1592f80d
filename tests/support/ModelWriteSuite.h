// A suite of one record family's writes: it gives the rows of acceptedWrite_data and
// refusedWrite_data (see ModelProbe for the columns), these slots run the checks on them.
#ifndef MODELWRITESUITE_H
#define MODELWRITESUITE_H

#include "support/ModelProbe.h"

#include <QObject>

class ModelWriteSuite : public QObject, public ModelProbe
{
    Q_OBJECT

private slots:
    void acceptedWrite();
    void refusedWrite();
};

#endif
