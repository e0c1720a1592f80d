#include "console/PageHost.h"

#include "pages/OrvDlg.h"
#include "pages/PageFactory.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QTimer>
#include <algorithm>

namespace {

// How long a page switch may hold the window's repaint for its record: an answer from the
// record cache comes well within it and is painted once, in its final state; a slower one
// shows the busy state after it.
constexpr int PaintHoldMs = 8;

} // namespace

PageHost::PageHost(QWidget* window, QGridLayout* grid, std::function<bool()> busy)
    : m_window(window), m_grid(grid), m_busy(std::move(busy))
{
}

OrvDlg* PageHost::page(PageKind kind)
{
    if (!PageRegistry::find(kind))
        return nullptr;
    OrvDlg** slot = &m_pages[int(kind)];
    if (!*slot) {
        *slot = PageFactory::make(kind, m_window);
        (*slot)->hide();
        m_grid->addWidget(*slot, 0, 1);
        fitPageColumn(*slot);
    }
    return *slot;
}

void PageHost::fitPageColumn(OrvDlg* page)
{
    if (page)
        m_grid->setColumnMinimumWidth(1, std::max(m_grid->columnMinimumWidth(1), page->minimumSizeHint().width()));
}

void PageHost::outcomeArrived()
{
    if (m_pageBuilds == PageBuilds::NotYet)
        m_pageBuilds = PageBuilds::AfterNextPaint; // the first page's outcome is about to be painted
    else if (m_pageBuilds == PageBuilds::Building)
        scheduleNextPage();
}

void PageHost::painted()
{
    if (m_pageBuilds == PageBuilds::AfterNextPaint) {
        // The first page is on screen: the others follow whenever the thread is idle.
        m_pageBuilds = PageBuilds::Building;
        scheduleNextPage();
    }
}

bool PageHost::deferPaint()
{
    if (m_paintHeld)
        m_paintDeferred = true;
    return m_paintHeld;
}

void PageHost::holdPaint()
{
    if (m_paintHeld)
        return;
    m_paintHeld = true;
    QTimer::singleShot(PaintHoldMs, m_window, [this] { releasePaint(); });
}

void PageHost::releasePaint()
{
    if (!m_paintHeld)
        return;
    m_paintHeld = false;
    if (m_paintDeferred) {
        m_paintDeferred = false;
        // The update request swallowed meanwhile; the window asks for no other until it has one.
        QCoreApplication::postEvent(m_window, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
    }
}

void PageHost::buildAllPages()
{
    for (const PageInfo& p : PageRegistry::all())
        page(p.kind);
}

void PageHost::scheduleNextPage()
{
    // A zero timer runs once the events already waiting have been handled.
    QTimer::singleShot(0, m_window, [this] { buildNextPage(); });
}

void PageHost::buildNextPage()
{
    // Never while an operation waits to be shown: its outcome comes first, and the end of
    // the operation picks the building up again.
    if (m_pageBuilds != PageBuilds::Building || m_busy())
        return;
    // One slice an event: a page built, or a page polished while hidden, so that no single
    // step holds the thread for a frame and a first click on a page finds it ready. The first
    // page was built with the window.
    const auto& pages = PageRegistry::all();
    for (auto p = pages.begin() + 1; p != pages.end(); ++p) {
        const PageKind kind = p->kind;
        if (!pageFor(kind)) {
            page(kind);
            scheduleNextPage();
            return;
        }
        if (!pageFor(kind)->testAttribute(Qt::WA_WState_Polished)) {
            pageFor(kind)->ensurePolished();
            fitPageColumn(pageFor(kind));
            scheduleNextPage();
            return;
        }
    }
    m_pageBuilds = PageBuilds::Done;
}

OrvDlg* PageHost::pageFor(PageKind kind) const
{
    return PageRegistry::find(kind) ? m_pages[int(kind)] : nullptr;
}

void PageHost::showInPagePlace(QWidget* notice)
{
    if (m_current)
        m_current->hide();
    notice->show();
    notice->raise();
}

void PageHost::givePagePlaceBack(QWidget* notice)
{
    if (!notice || notice->isHidden())
        return;
    notice->hide();
    if (m_current)
        m_current->show();
}
