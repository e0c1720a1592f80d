// Tab and Shift+Tab across the console's window: the pages are sub-windows, where Qt's own
// walk would keep the keyboard inside the page, and the address editor is one stop.
#ifndef FOCUSCHAIN_H
#define FOCUSCHAIN_H

class QWidget;

namespace FocusChain {

// The control that Tab (NEXT) or Shift+Tab reaches from FROM in FROM's window, passing over
// SKIP and everything inside it; null when there is none.
QWidget* neighbour(QWidget* from, bool next, const QWidget* skip = nullptr);

}

#endif
