#include "pages/OrvDlg.h"

#include "pages/FocusChain.h"
#include "pages/PageStyles.h"
#include "widgets/AccessibleFactory.h"
#include "widgets/FocusRing.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char* const ButtonStyle =
    "QPushButton{ border:1px solid lightgray; }"
    "QPushButton:hover{ border:1px solid lightgreen; }"
    "QPushButton:pressed{ border:1px solid blue; }";

// The button row and the separator line above it.
constexpr int ButtonWidth = 80;
constexpr int ButtonHeight = 23;
constexpr int SeparatorFromBottom = 36;
}

OrvDlg::OrvDlg(QWidget* parent, int buttons, bool movable)
    : DropShadowWidget(parent, movable)
{
    // A plain child inside the console, not a window of its own.
    setWindowFlags(Qt::SubWindow);
    // Its controls speak and show their focus as the library's own.
    AccessibleFactory::markScope(this);
    FocusRing::follow(this);

    m_contentLayout = new QVBoxLayout;

    auto makeButton = [this](const QString& caption) {
        auto* button = new QPushButton(caption, this);
        // Enter in an address field must not press Refresh and drop what was typed.
        button->setAutoDefault(false);
        button->setFixedSize(ButtonWidth, ButtonHeight);
        button->setStyleSheet(QString::fromLatin1(ButtonStyle));
        return button;
    };
    if (buttons & RefreshButton)
        m_refreshButton = makeButton(tr("Refresh"));
    if (buttons & SaveButton)
        m_saveButton = makeButton(tr("Save"));
    if (buttons & ControlButton)
        m_controlButton = makeButton(tr("Control"));

    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(0, 0, 10, 5);
    buttonRow->setSpacing(5);
    buttonRow->addStretch(0);
    // Without a parent there is nobody to receive the clicks.
    if (m_refreshButton) {
        buttonRow->addWidget(m_refreshButton, 0, Qt::AlignBottom);
        if (parent)
            connect(m_refreshButton, SIGNAL(clicked()), parent, SLOT(get_config()));
    }
    if (m_saveButton) {
        buttonRow->addWidget(m_saveButton, 0, Qt::AlignBottom);
        if (parent)
            connect(m_saveButton, SIGNAL(clicked()), parent, SLOT(save_config()));
    }
    if (m_controlButton) {
        buttonRow->addWidget(m_controlButton, 0, Qt::AlignBottom);
        if (parent)
            connect(m_controlButton, SIGNAL(clicked()), parent, SLOT(save_config()));
    }

    auto* mainLayout = new QVBoxLayout;
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->setSpacing(0);
    mainLayout->addLayout(m_contentLayout);
    mainLayout->addStretch(0);
    mainLayout->addLayout(buttonRow);
    setLayout(mainLayout);

}

bool OrvDlg::event(QEvent* event)
{
    if (event->type() == QEvent::Polish) {
        putButtonsLast();
        // Added once the page has made its controls and its own sheet, which it keeps.
        const QString focus = QString::fromLatin1(PageStyles::Focus);
        if (!styleSheet().contains(focus))
            setStyleSheet(styleSheet() + focus);
    }
    return DropShadowWidget::event(event);
}

bool OrvDlg::focusNextPrevChild(bool next)
{
    QWidget* from = QApplication::focusWidget();
    if (!from || (from != this && !isAncestorOf(from)))
        from = this;
    if (QWidget* to = FocusChain::neighbour(from, next)) {
        to->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return DropShadowWidget::focusNextPrevChild(next);
}

void OrvDlg::putButtonsLast()
{
    QWidget* buttons[] = {m_refreshButton, m_saveButton, m_controlButton};
    const auto isButton = [&](const QWidget* w) {
        return w == buttons[0] || w == buttons[1] || w == buttons[2];
    };
    // The page's last control in the focus chain, whatever the chain holds around the page.
    QWidget* last = nullptr;
    for (QWidget* w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
        if (isAncestorOf(w) && !isButton(w) && w->focusPolicy() != Qt::NoFocus)
            last = w;
    }
    for (QWidget* button : buttons) {
        if (!button)
            continue;
        if (last)
            setTabOrder(last, button);
        last = button;
    }
}

bool OrvDlg::clickFocusedButton(QWidget* scope)
{
    auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
    if (!button || !scope || !scope->isAncestorOf(button) || !button->isEnabled() || !button->isVisible())
        return false;
    button->click();
    return true;
}

QString OrvDlg::savingText(const QByteArray&) const
{
    return QString();
}

QString OrvDlg::savedText(const QByteArray&, bool) const
{
    return QString();
}

int OrvDlg::collectQuietly(void* out, int size)
{
    m_quiet = true;
    const int result = GetConfig(out, size);
    m_quiet = false;
    return result;
}

void OrvDlg::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Left to the console, Enter would click its default button and end the session.
        clickFocusedButton(this);
        event->accept();
        return;
    }
    // QDialog would hide the page on Escape, leaving the console's right side empty.
    event->ignore();
}

void OrvDlg::paintEvent(QPaintEvent* event)
{
    DropShadowWidget::paintEvent(event);

    QPainter painter(this);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QBrush(Qt::white));
    painter.drawRect(0, 0, width(), height());
    painter.setBrush(QBrush(QColor(220, 228, 235)));
    painter.drawRect(0, height() - SeparatorFromBottom, width(), 1);
}
