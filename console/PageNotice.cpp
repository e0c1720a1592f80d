#include "console/PageNotice.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The pages' own button look, so the way out reads as one of the page's buttons.
const char* const ButtonStyle = "QPushButton{ border:1px solid lightgray; }QPushButton:hover{ border:1px solid "
                                "lightgreen; }QPushButton:pressed{ border:1px solid blue; }"
                                "QPushButton:focus{ border:1px solid rgb(0, 110, 200); }";

}

PageNotice::PageNotice(const QString& action, QWidget* parent)
    : QWidget(parent)
{
    m_text = new QLabel(this);
    m_text->setObjectName(QStringLiteral("pageNoticeText"));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setStyleSheet(QStringLiteral("color: black;"));
    m_action = new QPushButton(action, this);
    m_action->setObjectName(QStringLiteral("pageNoticeAction"));
    m_action->setMinimumSize(80, 23);
    m_action->setStyleSheet(QString::fromLatin1(ButtonStyle));
    m_action->setFocusPolicy(Qt::StrongFocus);
    // Not the dialog's default button: Return typed elsewhere must not load anything.
    m_action->setAutoDefault(false);
    connect(m_action, &QPushButton::clicked, this, &PageNotice::actionChosen);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(16);
    layout->addStretch();
    layout->addWidget(m_text);
    layout->addWidget(m_action, 0, Qt::AlignHCenter);
    layout->addStretch();
}

void PageNotice::setMessage(const QString& text)
{
    m_text->setText(text);
    setAccessibleName(text);
    m_action->setAccessibleDescription(text);
}

QString PageNotice::message() const
{
    return m_text->text();
}

void PageNotice::paintEvent(QPaintEvent*)
{
    // White like a page, so that nothing of the page beneath shows through.
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
}
