/*
 * Passes the parent on to QLineEdit and adds no further setup.
 */
#include "pages/COneIPLineEdit.h"

COneIPLineEdit::COneIPLineEdit(QWidget* parent)
    : QLineEdit(parent)
{
}
