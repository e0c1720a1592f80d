/*
 * Shows a modal message box and returns the value of the button that closed it. ShowMessage()
 * creates the box, fills in its texts and buttons, runs exec() and reads m_result before deleting
 * it. A button's click stores its value in m_result and closes the box, which ends exec(). The
 * message has no widget of its own: setMessageText() measures it to size the window, and
 * paintEvent() draws it. The mouse handlers share a flag and the press position to drag the
 * frameless window.
 */
#include "widgets/KvMessageBox.h"

#include "widgets/AccessibleFactory.h"
#include "widgets/FocusRing.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

namespace {
// Height of the title strip; only presses inside it drag the box.
const int kTitleStripHeight = 30;
// A text of several lines is laid out in lines of at most this width.
const int kMaxTextWidth = 560;
}

KvMessageBox::KvMessageBox()
    : QDialog(nullptr)
{
    m_result = Ok;
    m_shadow = QPixmap(QStringLiteral(":/background/shadow"));

    setMinimumSize(270, 140);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowCloseButtonHint);
    // Lets the shadow blend with whatever lies behind the window.
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowModality(Qt::ApplicationModal);
    AccessibleFactory::markScope(this);
    FocusRing::follow(this);

    m_titleLabel = new QLabel(this);
    m_titleLabel->setStyleSheet(QStringLiteral("background-color:rgb(235,246,251)"));
    m_titleLabel->setFixedHeight(kTitleStripHeight);
    m_titleLabel->setAlignment(Qt::AlignCenter);

    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->addWidget(m_titleLabel);
    // The stretch keeps the button row at the bottom and leaves the middle free for the painted
    // text.
    m_mainLayout->addStretch();
    m_mainLayout->setContentsMargins(5, 3, 4, 7);

    m_buttonRow = new QHBoxLayout;
    m_buttonRow->addStretch();
    m_buttonRow->setContentsMargins(12, 12, 12, 6);
    m_mainLayout->addLayout(m_buttonRow);
}

int KvMessageBox::ShowMessage(QWidget* parent, const QString& title, const QString& text, int buttons,
                              int defaultButton)
{
    Q_UNUSED(parent);

    QPointer<KvMessageBox> box = new KvMessageBox;
    box->m_titleLabel->setText(title);
    // The text is painted, not held by a child widget; name the window after the
    // message so that assistive tools can still read it.
    box->setWindowTitle(title);
    box->setAccessibleDescription(text);
    box->setMessageText(text);

    // Buttons are appended in table order, which sets their order on screen. QT_TR_NOOP only marks
    // the captions; tr() translates them when the button is made.
    const std::pair<Button, const char*> order[] = {
        {Ok, QT_TR_NOOP("Ok")}, {Yes, QT_TR_NOOP("Yes")}, {No, QT_TR_NOOP("No")},
        {Save, QT_TR_NOOP("Save")}, {Discard, QT_TR_NOOP("Discard")}, {Cancel, QT_TR_NOOP("Cancel")}};
    for (const auto& entry : order) {
        // For example, BUTTONS of 0x14000 matches Yes (0x4000) and No (0x10000) and skips the
        // rest.
        if (!(buttons & entry.first))
            continue;
        QPushButton* button = box->addButton(entry.first, tr(entry.second));
        if (entry.first == defaultButton) {
            button->setDefault(true);
            button->setFocus();
        }
    }

    box->exec();

    // Nobody else owns the box, but a box destroyed behind our back must not be read.
    if (!box)
        return Ok;
    // Copied out first, since the value lives in the box about to be deleted.
    const int result = box->m_result;
    delete box;
    return result;
}

// Sizes the window from the measured text. A single line measuring 300 by 16 asks for 360 by 111,
// which the minimum height raises to 360 by 140. Text without a newline is not wrapped, so a long
// line widens the window instead.
void KvMessageBox::setMessageText(const QString& text)
{
    QRect bounds = fontMetrics().boundingRect(text);
    m_wrapped = text.contains(QLatin1Char('\n'));
    if (m_wrapped)
        bounds = fontMetrics().boundingRect(QRect(0, 0, kMaxTextWidth, 0), Qt::AlignLeft | Qt::TextWordWrap, text);
    // Kept so that paintEvent() wraps at the width measured here; another width could break the
    // lines differently and need another height.
    m_textWidth = bounds.width();
    // The minimum size still applies to short texts.
    resize(bounds.width() + 60, bounds.height() + 95);
    m_text = text;
}

QPushButton* KvMessageBox::addButton(int value, const QString& caption)
{
    QPushButton* button = new QPushButton(caption, this);
    button->setFixedSize(70, 25);
    m_buttonRow->addWidget(button);
    // close() ends the exec() in ShowMessage(), so the result must be stored before it.
    connect(button, &QPushButton::clicked, this, [this, value]() {
        m_result = value;
        close();
    });
    return button;
}

void KvMessageBox::mousePressEvent(QMouseEvent* event)
{
    if (event->y() < kTitleStripHeight && event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_pressX = event->x();
        m_pressY = event->y();
    }
    QDialog::mousePressEvent(event);
}

void KvMessageBox::mouseMoveEvent(QMouseEvent* event)
{
    // Keeps the grabbed point under the cursor: a press at (40, 10) with the cursor now at global
    // (500, 300) puts the window at (460, 290). This holds because a frameless window's position
    // is also the origin of its contents.
    if (m_dragging)
        move(event->globalPos() - QPoint(m_pressX, m_pressY));
    QDialog::mouseMoveEvent(event);
}

void KvMessageBox::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_dragging = false;
    QDialog::mouseReleaseEvent(event);
}

void KvMessageBox::paintEvent(QPaintEvent*)
{
    const int w = width();
    const int h = height();
    QPainter painter(this);

    // Nine-patch shadow: 5 px left and right, 3 px top, 7 px bottom; the centre is unused.
    if (!m_shadow.isNull()) {
        // The source image is cut at x 5 and 205 and at y 3 and 136. Edges stretch along their
        // length only, and corners are copied at their own size.
        painter.drawPixmap(QRect(5, h - 7, w - 10, 7), m_shadow, QRect(5, 136, 200, 7));
        painter.drawPixmap(QRect(5, 0, w - 10, 3), m_shadow, QRect(5, 0, 200, 3));
        painter.drawPixmap(QRect(0, 3, 5, h - 10), m_shadow, QRect(0, 3, 5, 133));
        painter.drawPixmap(QRect(w - 5, 3, 5, h - 10), m_shadow, QRect(205, 3, 5, 133));
        painter.drawPixmap(QRect(w - 5, 0, 5, 3), m_shadow, QRect(205, 0, 5, 3));
        painter.drawPixmap(QRect(0, 0, 5, 3), m_shadow, QRect(0, 0, 5, 3));
        painter.drawPixmap(QRect(0, h - 7, 5, 7), m_shadow, QRect(0, 136, 5, 7));
        painter.drawPixmap(QRect(w - 5, h - 7, 5, 7), m_shadow, QRect(205, 136, 5, 7));
    }

    const QColor white(255, 255, 255);
    painter.setPen(white);
    painter.setBrush(QBrush(white, Qt::SolidPattern));
    painter.drawRect(5, 3, w - 10, h - 50);

    const QColor strip(240, 240, 240);
    painter.setPen(strip);
    painter.setBrush(QBrush(strip, Qt::SolidPattern));
    // Drawn after the white panel because the two overlap: at height 140 the panel reaches row 93
    // and the strip starts at row 88.
    painter.drawRect(5, h - 52, w - 10, 45);

    // The text goes on last, above both fills. Its left offset of 30 is half of the 60 that
    // setMessageText() adds to the text width.
    painter.setPen(Qt::black);
    if (m_wrapped)
        painter.drawText(QRect(30, 45, m_textWidth, h - 60), Qt::AlignLeft | Qt::TextWordWrap, m_text);
    else
        painter.drawText(QRect(30, 45, w - 10, h - 60), Qt::AlignLeft, m_text);
}
