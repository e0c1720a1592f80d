#include "pages/storage/HddManageDlg.h"

#include "pages/PageStyles.h"
#include "pages/storage/DiskQuestion.h"
#include "widgets/KvMessageBox.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableWidget>
#include <QVBoxLayout>
#include <cstring>

namespace S = StorageRecord;
namespace C = DeviceBlocks::DiskCommand;

namespace {

constexpr int ButtonOk = 0x400;

const char* const TableStyle =
    "QHeaderView { min-height:33px;background:#f2f5fc; }"
    "QHeaderView::section{ border:none;border-right:1px solid #c8c9cd;border-bottom:1px solid #c8c9cd;"
    "background:#f2f5fc;color:#333333; }"
    "QHeaderView::!section{ border:none;border-right:1px solid #c8c9cd;border-bottom:1px solid #c8c9cd;"
    "background:#f2f5fc;color:#333333; }"
    "QHeaderView::section:first{ border-left:none; }"
    "QHeaderView::section:last{ border-right:none; }"
    "QTableWidget::item:selected { background-color: #a4acb8}"
    "QTableView{ border:1px solid #dddddd; }"
    "QTableView::Item{ alternate-background-color:#eeeff1;selection-background-color:#228833;"
    "selection-color:#ffffff; }";

// The item has no owner until setItem hands it to the table, which from then on deletes it, for
// instance in removeRow.
QTableWidgetItem* centredItem(const QString& text)
{
    auto* item = new QTableWidgetItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

} // namespace

HddManageDlg::HddManageDlg(QWidget* parent, int buttons, bool movable)
    : OrvDlg(parent, buttons, movable)
{
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("diskTable"));
    m_table->setMinimumSize(500, 400);
    m_table->verticalHeader()->setVisible(false);
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->setColumnCount(3);
    m_table->setHorizontalHeaderLabels({tr("Device Name"), tr("Status"), tr("Free/Total Space")});
    for (int column = 0; column < 3; ++column)
        m_table->horizontalHeader()->setSectionResizeMode(column, QHeaderView::Stretch);
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setHighlightSections(false);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    // Reached by Tab, so that the arrow keys can choose the disk.
    m_table->setFocusPolicy(Qt::StrongFocus);
    // Tab goes on to the operations; the arrow keys move within the table.
    m_table->setTabKeyNavigation(false);
    m_table->setAccessibleName(tr("Disks"));
    // Lets eventFilter see the table's focus events before the table does.
    m_table->installEventFilter(this);
    m_table->setAlternatingRowColors(true);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setShowGrid(false);
    m_table->setStyleSheet(QString::fromLatin1(TableStyle));

    m_formatBox = new QCheckBox(tr("Format"), this);
    m_formatBox->setObjectName(QStringLiteral("formatBox"));
    m_readWriteBox = new QCheckBox(tr("Read/Write"), this);
    m_readWriteBox->setObjectName(QStringLiteral("readWriteBox"));
    m_readOnlyBox = new QCheckBox(tr("Read Only"), this);
    m_readOnlyBox->setObjectName(QStringLiteral("readOnlyBox"));
    m_redundantBox = new QCheckBox(tr("Redundant"), this);
    m_redundantBox->setObjectName(QStringLiteral("redundantBox"));

    auto* tableRow = new QHBoxLayout;
    tableRow->setContentsMargins(20, 20, 20, 20);
    tableRow->addWidget(m_table);

    auto* boxRow = new QHBoxLayout;
    boxRow->setSpacing(10);
    boxRow->addStretch();
    for (QCheckBox* box : {m_formatBox, m_readWriteBox, m_readOnlyBox, m_redundantBox}) {
        box->setStyleSheet(QString::fromLatin1(PageStyles::CheckBox));
        boxRow->addWidget(box);
    }
    boxRow->addStretch();

    contentLayout()->addLayout(tableRow);
    contentLayout()->addLayout(boxRow);

    // stateChanged also fires when code calls setChecked, so these slots run again while
    // operationChecked or FillDiskTable unticks a box.
    connect(m_formatBox, SIGNAL(stateChanged(int)), this, SLOT(FormatChecked(int)));
    connect(m_readWriteBox, SIGNAL(stateChanged(int)), this, SLOT(ReadWriteChecked(int)));
    connect(m_readOnlyBox, SIGNAL(stateChanged(int)), this, SLOT(ReadOnlyChecked(int)));
    connect(m_redundantBox, SIGNAL(stateChanged(int)), this, SLOT(RedundantChecked(int)));
    connect(m_table, SIGNAL(cellClicked(int, int)), this, SLOT(onClickedItem(int, int)));
    // cellClicked comes from the mouse alone; this signal also reports a choice made with the
    // arrow keys.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] { followTableSelection(); });
}

void HddManageDlg::SetConfig(void* data, int size)
{
    // The size must match exactly here, while GetConfig also accepts a larger buffer. A refused
    // record leaves the previous disks and the current choice in place.
    if (!data || size != S::Size)
        return;
    std::memcpy(m_record, data, sizeof m_record);
    m_selectedRow = -1;
    FillDiskTable();
}

QString HddManageDlg::savingText(const QByteArray& record) const
{
    return DiskQuestion::runningText(record.constData(), record.size());
}

QString HddManageDlg::savedText(const QByteArray& sent, bool runsOn) const
{
    return runsOn ? DiskQuestion::goesOnText(sent.constData(), sent.size()) : QString();
}

int HddManageDlg::GetConfig(void* out, int size)
{
    // The upper bound keeps m_rows.at below within range, since at requires a valid index.
    if (m_selectedRow < 0 || m_selectedRow >= m_rows.size() || !out || size < S::Size)
        return 0;
    int32_t operation = 0;
    // operationChecked unticks the other boxes whenever one is ticked, so the order of these tests
    // does not decide between two operations.
    if (m_formatBox->isChecked())
        operation = C::OpFormat;
    else if (m_readWriteBox->isChecked())
        operation = C::OpReadWrite;
    else if (m_readOnlyBox->isChecked())
        operation = C::OpReadOnly;
    else if (m_redundantBox->isChecked())
        operation = C::OpRedundant;
    else
        return 0;
    // The row itself says where its disk came from, so rows that a list's count promised but
    // the list could not hold never shift the second list's disks.
    const DiskRow& row = m_rows.at(m_selectedRow);
    // The request goes into the kept copy first, so everything else in the record is sent back as
    // it was received. With two disks in the first list, table row 2 is entry 0 of the second list
    // and the request names list 1, disk 0. A later call overwrites the same three fields.
    S::setRequest(m_record, S::Size, row.list, row.index, operation);
    std::memcpy(out, m_record, sizeof m_record);
    return 1;
}

void HddManageDlg::FillDiskTable()
{
    for (QCheckBox* box : {m_formatBox, m_readWriteBox, m_readOnlyBox, m_redundantBox})
        box->setChecked(false);
    for (int row = m_table->rowCount() - 1; row >= 0; --row)
        m_table->removeRow(row);
    m_rows = DiskRows::fromRecord(m_record, S::Size);
    m_table->setRowCount(m_rows.size());
    for (int row = 0; row < m_rows.size(); ++row) {
        const DiskRow& disk = m_rows.at(row);
        m_table->setItem(row, 0, centredItem(DiskRows::deviceName(disk)));
        QTableWidgetItem* status = centredItem(DiskRows::statusText(disk));
        status->setToolTip(DiskRows::statusToolTip(disk));
        status->setData(Qt::AccessibleDescriptionRole, status->toolTip());
        m_table->setItem(row, 1, status);
        m_table->setItem(row, 2, centredItem(DiskRows::spaceText(disk)));
    }
    m_selectedRow = -1;
    m_table->selectionModel()->clearCurrentIndex();
}

bool HddManageDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_table || event->type() != QEvent::FocusIn)
        return OrvDlg::eventFilter(watched, event);
    // The view puts its cursor on the first disk without choosing it, where an arrow key
    // could then never choose that disk: with no disk chosen the cursor stays off the rows,
    // and the first Down or Up chooses the first disk.
    static_cast<QObject*>(m_table)->event(event);
    // With a disk already chosen the cursor stays, and the arrow keys go on from that disk.
    if (!m_table->selectionModel()->hasSelection())
        m_table->selectionModel()->clearCurrentIndex();
    // The table has already handled the event above; returning false would deliver it a second
    // time.
    return true;
}

void HddManageDlg::onClickedItem(int nRow, int nColumn)
{
    if (nRow < 0 || nColumn < 0 || nRow >= m_rows.size())
        return;
    m_selectedRow = nRow;
    // A click normally selects the row by itself. Where it did not, selectRow brings the display
    // in line, and the resulting selection signal sets m_selectedRow to the same row again.
    if (!m_table->selectionModel()->isRowSelected(nRow, QModelIndex()))
        m_table->selectRow(nRow);
}

void HddManageDlg::followTableSelection()
{
    const QModelIndexList rows = m_table->selectionModel()->selectedRows();
    // Anything but exactly one fully selected row counts as no choice, and GetConfig then returns
    // 0.
    m_selectedRow = rows.size() == 1 ? rows.first().row() : -1;
}

void HddManageDlg::operationChecked(QCheckBox* box, int nState)
{
    // Ends the nested calls: ticking Read Only while Format is ticked makes the loop below untick
    // Format, whose slot comes back here with Qt::Unchecked and must not touch the other boxes.
    if (nState == Qt::Unchecked)
        return;
    if (m_selectedRow < 0) {
        // Takes the tick back, so that a box ticked too early does not become the operation once a
        // disk is chosen.
        box->setChecked(false);
        KvMessageBox::ShowMessage(this, tr("Information"), tr("Please Select HDD!"), ButtonOk);
        return;
    }
    for (QCheckBox* other : {m_formatBox, m_readWriteBox, m_readOnlyBox, m_redundantBox})
        if (other != box)
            other->setChecked(false);
}

void HddManageDlg::FormatChecked(int nState)
{
    operationChecked(m_formatBox, nState);
}

void HddManageDlg::ReadWriteChecked(int nState)
{
    operationChecked(m_readWriteBox, nState);
}

void HddManageDlg::ReadOnlyChecked(int nState)
{
    operationChecked(m_readOnlyBox, nState);
}

void HddManageDlg::RedundantChecked(int nState)
{
    operationChecked(m_redundantBox, nState);
}
