#include "tree/ItemDelegate.h"

#include "widgets/DensePixmap.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTreeView>

ItemDelegate::ItemDelegate(QObject* parent)
    : ItemDelegate(QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/Images/arrowBottom.png"),
                   QCoreApplication::applicationDirPath() + QStringLiteral("/Resources/Images/arrowTop.png"),
                   parent)
{
}

ItemDelegate::ItemDelegate(const QString& expandedImagePath, const QString& collapsedImagePath,
                           QObject* parent)
    : QStyledItemDelegate(parent),
      m_expandedImagePath(expandedImagePath),
      m_collapsedImagePath(collapsedImagePath)
{
}

ItemDelegate::~ItemDelegate()
{
    // The hand must not outlive the delegate on a view that stays around.
    if (m_viewport) {
        m_viewport->removeEventFilter(this);
        restoreCursor();
    }
}

void ItemDelegate::setView(QTreeView* view)
{
    if (m_view == view)
        return;
    if (m_viewport) {
        m_viewport->removeEventFilter(this);
        restoreCursor();
    }
    m_view = view;
    m_viewport = view ? view->viewport() : nullptr;
    // Leaving or hiding the viewport drops the hand, so it never shows outside the tree.
    if (m_viewport)
        m_viewport->installEventFilter(this);
}

QRect ItemDelegate::arrowRect(const QRect& itemRect)
{
    return QRect(itemRect.x() + itemRect.width() - 30,
                 itemRect.y() + (itemRect.height() - ArrowHeight) / 2,
                 ArrowWidth, ArrowHeight);
}

void ItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    QStyleOptionViewItem opt(option);
    opt.state &= ~QStyle::State_HasFocus;
    QStyledItemDelegate::paint(painter, opt, index);

    bool isExpanded = false;
    if (m_view) {
        if (!index.model() || !index.model()->hasChildren(index))
            return;
        isExpanded = m_view->isExpanded(index);
    }

    // Read on every paint: the images are files beside the host program.
    const QPixmap pixmap = DensePixmap::load(isExpanded ? m_expandedImagePath : m_collapsedImagePath,
                                             painter->device()->devicePixelRatioF());
    if (pixmap.isNull())
        return;
    painter->drawPixmap(arrowRect(opt.rect), pixmap);
}

bool ItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model,
                               const QStyleOptionViewItem& option, const QModelIndex& index)
{
    const QRect arrow = arrowRect(option.rect);

    if (event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (arrow.contains(mouse->pos()))
            emit expanded(index);
    } else if (event->type() == QEvent::MouseMove) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (arrow.contains(mouse->pos())) {
            // A leaf has no arrow to point at.
            if (m_view && (!model || !model->hasChildren(index)))
                return false;
            showCursor(Qt::PointingHandCursor);
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        }
    }

    restoreCursor();
    return QStyledItemDelegate::editorEvent(event, model, option, index);
}

bool ItemDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // The viewport is watched for the cursor only; the base class would treat it as an
    // editor and close it on focus loss.
    if (m_viewport && watched == m_viewport) {
        if (event->type() == QEvent::Leave || event->type() == QEvent::Hide)
            restoreCursor();
        return false;
    }
    return QStyledItemDelegate::eventFilter(watched, event);
}

void ItemDelegate::showCursor(Qt::CursorShape shape)
{
    // A widget cursor replaces the previous one and applies only over the viewport,
    // unlike the application's override stack.
    if (m_viewport)
        m_viewport->setCursor(shape);
}

void ItemDelegate::restoreCursor()
{
    if (m_viewport)
        m_viewport->setCursor(Qt::ArrowCursor);
}
