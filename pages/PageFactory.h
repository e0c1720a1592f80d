// Makes the page of a kind, with the button set the page registry gives it; a flat page's is a
// FlatDlg on its field table.
#ifndef PAGEFACTORY_H
#define PAGEFACTORY_H

#include "records/PageRegistry.h"

class OrvDlg;
class QWidget;

namespace PageFactory {

// Null for PageKind::None. PARENT is also the receiver of the page's button connections.
OrvDlg* make(PageKind kind, QWidget* parent);

}

#endif
