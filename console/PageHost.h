// The console's pages in their shared grid cell: each built when first needed (the first with
// the window, the others one an idle moment once the first outcome is painted), the page shown,
// a notice in its place, and the window's repaint held over a page switch.
#ifndef PAGEHOST_H
#define PAGEHOST_H

#include "records/PageRegistry.h"

#include <functional>

class OrvDlg;
class QGridLayout;
class QWidget;

class PageHost
{
public:
    // Pages are made with WINDOW as parent (the receiver of their buttons) in GRID's column 1;
    // BUSY says when the window waits for an operation's outcome, which comes before building.
    PageHost(QWidget* window, QGridLayout* grid, std::function<bool()> busy);

    // The page of KIND, built now if it was not yet; null for no page.
    OrvDlg* page(PageKind kind);
    // The page of KIND if it was built.
    OrvDlg* pageFor(PageKind kind) const;
    OrvDlg* current() const { return m_current; }
    void setCurrent(OrvDlg* page) { m_current = page; }
    void buildAllPages();
    // Widens the pages' column to what a page needs, for every page alike.
    void fitPageColumn(OrvDlg* page);

    // An operation's outcome is about to be shown: the first one lets the other pages be
    // built after its paint, a later one picks a building interrupted by it up again.
    void outcomeArrived();
    // The window has painted: the building starts after the first outcome's paint.
    void painted();

    // A page switch holds the window's repaint until its record is shown, for a few
    // milliseconds at most, so that a record from the cache is painted once.
    void holdPaint();
    void releasePaint();
    // True while the paint is held: the update request is kept for the release.
    bool deferPaint();

    // A notice in the page's place, and the page back in its own.
    void showInPagePlace(QWidget* notice);
    void givePagePlaceBack(QWidget* notice);

private:
    void scheduleNextPage();
    void buildNextPage();

    QWidget* m_window;
    QGridLayout* m_grid;
    std::function<bool()> m_busy;
    OrvDlg* m_current = nullptr;
    OrvDlg* m_pages[PageRegistry::Count] = {}; // by page kind, each built when first needed
    // The pages not shown first: built once the first page's outcome has been painted.
    enum class PageBuilds { NotYet, AfterNextPaint, Building, Done };
    PageBuilds m_pageBuilds = PageBuilds::NotYet;
    bool m_paintHeld = false;
    bool m_paintDeferred = false; // an update request came while the paint was held
};

#endif
