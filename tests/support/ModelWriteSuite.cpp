/*
 * Exposes the inherited table checks as test slots, one per table.
 */
#include "support/ModelWriteSuite.h"

void ModelWriteSuite::acceptedWrite()
{
    checkAcceptedWrite();
}

void ModelWriteSuite::refusedWrite()
{
    checkRefusedWrite();
}
