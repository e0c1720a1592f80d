#ifndef CONEIPLINEEDIT_H
#define CONEIPLINEEDIT_H

#include <QLineEdit>

// One octet field of CIPLineEdit; a type of its own so the fields can be told apart.
class COneIPLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit COneIPLineEdit(QWidget* parent = nullptr);
};

#endif
