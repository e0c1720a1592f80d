#include "console/OperationFeedback.h"

#include "console/ConsoleRules.h"
#include "console/OrvConsole.h"
#include "console/PageHost.h"
#include "console/PageNotice.h"
#include "console/PageRequest.h"
#include "console/SavedDifferences.h"
#include "pages/OrvDlg.h"
#include "records/FieldMerge.h"
#include "widgets/KvMessageBox.h"
#include "widgets/StatusLine.h"

#include <QGridLayout>
#include <QLabel>
#include <QMovie>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

namespace {

// Along the page's button strip, left of its buttons, before a page has been laid out.
const QRect FootGeometry(210, 536, 380, 24);
constexpr int SavedShownMs = 4000;
// How high a wrapped line may grow above the button strip.
constexpr int FootLineMaxHeight = 90;
constexpr int ButtonOk = 0x400;

} // namespace

OperationFeedback::OperationFeedback(QWidget* window, QGridLayout* grid, PageHost* host, std::function<void()> retry)
    : m_window(window), m_grid(grid), m_host(host), m_retry(std::move(retry))
{
    m_busy = new QLabel(window);
    m_busy->setStyleSheet("background-color: transparent;");
    m_busy->setGeometry(400, 250, 40, 40);
    m_busy->setScaledContents(true);
    // A press on the spinner belongs to the page beneath it, which is no place to drag from.
    m_busy->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_movie = new QMovie(":/OrvConfig/loop", QByteArray());
    // Every operation starts the animation afresh; without its frames kept, each start
    // would decode the first one again.
    m_movie->setCacheMode(QMovie::CacheAll);
    m_busy->setMovie(m_movie);
    // What the spinner waits for, in words: in the page's foot, where a Save's outcome comes
    // after it, and not over the page's fields and their labels.
    m_busyText = new StatusLine(window);
    m_busyText->setObjectName(QStringLiteral("busyText"));
    m_busyText->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_busyText->setWordWrap(true);
    m_busyText->setGeometry(FootGeometry);
    m_busyText->setStyleSheet(QStringLiteral("background-color: transparent; color: rgb(80, 80, 80);"));
    m_busyText->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_busyText->hide();
    m_poll = new QTimer(window);
}

OperationFeedback::~OperationFeedback()
{
    m_busy->clear();
    delete m_movie;
}

bool OperationFeedback::busyRunning() const
{
    return m_movie && m_movie->state() == QMovie::Running;
}

void OperationFeedback::startBusy(int pollMs, const QString& what)
{
    m_movie->start();
    m_busy->show();
    m_busy->raise();
    showBusyText(what);
    m_poll->start(pollMs);
}

void OperationFeedback::showBusyText(const QString& what)
{
    m_busyText->announce(what);
    placeInFoot(m_busyText, nullptr);
}

void OperationFeedback::follow()
{
    if (m_busyText->isVisibleTo(m_window))
        placeInFoot(m_busyText, nullptr);
    if (m_saveOutcome && m_saveOutcome->isVisibleTo(m_window))
        placeInFoot(m_saveOutcome, m_outcomeDetails);
}

void OperationFeedback::stopBusy()
{
    m_movie->stop();
    m_busy->hide();
    m_busyText->hide();
    m_poll->stop();
}

void OperationFeedback::stopBusyForClose()
{
    if (m_movie && m_movie->state() == QMovie::Running)
        m_movie->stop();
    if (m_busy)
        m_busy->hide();
    if (m_busyText)
        m_busyText->hide();
    m_poll->stop();
}

void OperationFeedback::showSpinner()
{
    m_movie->start();
    m_busy->show();
}

QString OperationFeedback::loggingInText()
{
    return OrvConsole::tr("Logging in\u2026");
}

QString OperationFeedback::savingText(OrvDlg* page, PageSave save, const QByteArray& record)
{
    if (save == PageSave::None)
        return OrvConsole::tr("Reading\u2026");
    const QString doing = page ? page->savingText(record) : QString();
    return doing.isEmpty() ? OrvConsole::tr("Saving\u2026") : doing;
}

void OperationFeedback::showLoginFailure(int code, const QString& message)
{
    if (!m_loginFailure) {
        m_loginFailure = new QLabel(m_window);
        m_loginFailure->setObjectName(QStringLiteral("loginFailure"));
        m_loginFailure->setAlignment(Qt::AlignCenter);
        m_loginFailure->setWordWrap(true);
        m_loginFailure->setMargin(40);
        m_loginFailure->setStyleSheet(QStringLiteral("background-color: white; color: black;"));
        m_grid->addWidget(m_loginFailure, 0, 1);
    }
    const QString text = message + QStringLiteral("\n\n") + ConsoleRules::loginAdvice(code);
    m_loginFailure->setText(text);
    m_loginFailure->setAccessibleName(text);
    m_host->showInPagePlace(m_loginFailure);
}

void OperationFeedback::hideLoginFailure()
{
    m_host->givePagePlaceBack(m_loginFailure);
}

void OperationFeedback::showLoadFailure(const QString& reason)
{
    if (!m_loadFailure) {
        m_loadFailure = new PageNotice(OrvConsole::tr("Retry"), m_window);
        m_loadFailure->setObjectName(QStringLiteral("loadFailure"));
        m_grid->addWidget(m_loadFailure, 0, 1);
        QObject::connect(m_loadFailure, &PageNotice::actionChosen, m_window, [this] { m_retry(); });
    }
    m_loadFailure->setMessage(reason);
    // The page stays disabled beneath, out of the keyboard's way.
    m_host->showInPagePlace(m_loadFailure);
}

void OperationFeedback::hideLoadFailure()
{
    m_host->givePagePlaceBack(m_loadFailure);
}

bool OperationFeedback::showSaveOutcome(const PageRequest& saved)
{
    const PageKind kind = saved.kind;
    const QByteArray &before = saved.before, &sent = saved.sent, &stored = saved.record;
    const bool runsOn = saved.runsOn;
    if (!m_saveOutcome) {
        m_saveOutcome = new StatusLine(m_window);
        m_saveOutcome->setObjectName(QStringLiteral("saveOutcome"));
        m_saveOutcome->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        // A long line wraps within the strip instead of running under the buttons.
        m_saveOutcome->setWordWrap(true);
        m_outcomeDetails = new QPushButton(OrvConsole::tr("Details"), m_window);
        m_outcomeDetails->setObjectName(QStringLiteral("outcomeDetails"));
        m_outcomeDetails->setAutoDefault(false);
        m_outcomeDetails->setStyleSheet(QStringLiteral(
            "QPushButton{ border:1px solid lightgray; background:white; padding:0 8px; }"
            "QPushButton:hover{ border:1px solid lightgreen; }QPushButton:pressed{ border:1px solid blue; }"
            "QPushButton:focus{ background-color:rgb(214, 232, 250); }"));
        m_outcomeDetails->hide();
        QObject::connect(m_outcomeDetails, &QPushButton::clicked, m_window, [this] { showOutcomeDetails(); });
        m_saveOutcomeTimer = new QTimer(m_window);
        m_saveOutcomeTimer->setSingleShot(true);
        QObject::connect(m_saveOutcomeTimer, &QTimer::timeout, m_window, [this] { hideSaveOutcome(); });
    }
    // What the recorder holds now against what was sent, setting by setting.
    QString text;
    QStringList lines;
    bool adapted = false;
    if (PageRegistry::tracksEdits(kind) && !FieldMerge::changed(sent, stored, FieldMerge::forPage(kind)).isEmpty()) {
        lines = SavedDifferences::describe(kind, before, sent, stored);
        if (lines.isEmpty())
            lines << OrvConsole::tr("The recorder stored some values differently; the page shows what it holds.");
        text = lines.size() == 1 ? lines.first() : OrvConsole::tr("%1 (and %2 more)").arg(lines.first()).arg(lines.size() - 1);
        adapted = true;
    } else {
        OrvDlg* page = m_host->pageFor(kind);
        const QString own = page ? page->savedText(sent, runsOn) : QString();
        text = !own.isEmpty()                                  ? own
               : PageRegistry::save(kind) == PageSave::DiskCommand ? OrvConsole::tr("Done")
                                                                   : OrvConsole::tr("Saved");
        adapted = runsOn; // still under way: it stays until the next step
        lines << text;
    }
    m_outcomeText = lines.join(QLatin1Char('\n'));
    // A long outcome grows up over the page's empty foot; a white ground keeps it legible.
    m_saveOutcome->setStyleSheet(adapted ? QStringLiteral("background-color: white; color: rgb(176, 60, 0);")
                                         : QStringLiteral("background-color: transparent; color: rgb(0, 120, 40);"));
    m_saveOutcome->setToolTip(lines.size() > 1 ? m_outcomeText : QString());
    m_outcomeDetails->setVisible(lines.size() > 1);
    m_saveOutcome->setText(text);
    placeInFoot(m_saveOutcome, m_outcomeDetails);
    // Spoken whole: a screen reader hears every line, not only the first.
    m_saveOutcome->announce(text, m_outcomeText);
    m_outcomeDetails->raise();
    // A plain "Saved" goes after a while; a value the recorder changed stays until the next step.
    if (adapted)
        m_saveOutcomeTimer->stop();
    else
        m_saveOutcomeTimer->start(SavedShownMs);
    return adapted && !runsOn;
}

void OperationFeedback::placeInFoot(QLabel* line, QPushButton* details)
{
    QRect strip = FootGeometry;
    if (OrvDlg* page = m_host->current()) {
        // The strip under the page's separator line, right of the tree's frame.
        const QRect pageRect(page->mapTo(m_window, QPoint(0, 0)), page->size());
        int right = pageRect.right() - 10;
        for (QPushButton* b : {page->refreshButton(), page->saveButton(), page->controlButton()})
            if (b && !b->isHidden())
                right = std::min(right, b->mapTo(m_window, QPoint(0, 0)).x() - 10);
        strip = QRect(QPoint(pageRect.left() + 10, pageRect.bottom() - 34), QPoint(right, pageRect.bottom() - 1));
    }
    if (details && details->isVisibleTo(m_window)) {
        const QSize hint = details->sizeHint();
        const int h = std::min(strip.height(), 23);
        details->setGeometry(strip.right() - hint.width() + 1, strip.top() + (strip.height() - h) / 2, hint.width(),
                             h);
        strip.setRight(strip.right() - hint.width() - 8);
    }
    // Wrapped whole: a text taller than the strip takes the room above it, which every page
    // leaves empty at its foot.
    const int needed = line->heightForWidth(strip.width());
    if (needed > strip.height())
        strip.setTop(strip.bottom() + 1 - std::min(needed, FootLineMaxHeight));
    line->setGeometry(strip);
    line->raise();
}

bool OperationFeedback::showOutcomeDetails()
{
    if (m_outcomeText.isEmpty())
        return true;
    QPointer<QWidget> alive(m_window);
    KvMessageBox::ShowMessage(m_window, OrvConsole::tr("Information"), m_outcomeText, ButtonOk);
    if (!alive)
        return false;
    if (m_outcomeDetails->isVisible())
        m_outcomeDetails->setFocus(Qt::OtherFocusReason);
    return true;
}

void OperationFeedback::hideSaveOutcome()
{
    if (m_saveOutcome)
        m_saveOutcome->hide();
    if (m_outcomeDetails) {
        // The focus on the button goes on to the page rather than nowhere.
        if (m_outcomeDetails->hasFocus() && m_host->current())
            m_host->current()->setFocus(Qt::OtherFocusReason);
        m_outcomeDetails->hide();
    }
}
