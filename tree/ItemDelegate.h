#ifndef ITEMDELEGATE_H
#define ITEMDELEGATE_H

#include <QPointer>
#include <QRect>
#include <QString>
#include <QStyledItemDelegate>
#include <QTreeView>

// Paints the navigation tree's items without a focus frame and draws a 9 x 9 arrow at
// the right-hand end of every item that has children: one image while it is expanded,
// another while it is collapsed. A press on the arrow emits expanded(); hovering it
// shows a pointing hand on the view's viewport.
class ItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    // The arrows are read from the application directory's Resources/Images.
    explicit ItemDelegate(QObject* parent = nullptr);
    // The arrows are read from the given files instead.
    ItemDelegate(const QString& expandedImagePath, const QString& collapsedImagePath,
                 QObject* parent = nullptr);
    ~ItemDelegate() override;

    void setView(QTreeView* view);
    QTreeView* view() const { return m_view; }

    QString expandedImagePath() const { return m_expandedImagePath; }
    QString collapsedImagePath() const { return m_collapsedImagePath; }

    // The arrow's place within an item rectangle: 29 pixels left of the item's
    // right-most column, centred vertically.
    static QRect arrowRect(const QRect& itemRect);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model,
                     const QStyleOptionViewItem& option, const QModelIndex& index) override;

    static constexpr int ArrowWidth = 9;
    static constexpr int ArrowHeight = 9;

signals:
    void expanded(const QModelIndex& index);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCursor(Qt::CursorShape shape);
    void restoreCursor();

    QPointer<QTreeView> m_view;
    // Kept apart from the view: while the view is being destroyed its viewport still
    // sends events, and the view must not be touched then.
    QPointer<QWidget> m_viewport;
    QString m_expandedImagePath;
    QString m_collapsedImagePath;
};

#endif
