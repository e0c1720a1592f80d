#include "pages/TcpIpDlg.h"

#include "pages/CIPLineEdit.h"
#include "pages/PageStyles.h"
#include "records/RecordBytes.h"
#include "widgets/KvMessageBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

namespace TR = TcpIpRecord;
namespace RB = RecordBytes;

TcpIpDlg::TcpIpDlg(QWidget* parent, int buttons, bool movable)
    : OrvDlg(parent, buttons, movable)
{
    // Captions start without a parent; the grid reparents them.
    m_cardCaption = new QLabel(tr("Network Card Type"));
    // The controls are created in reading order because Qt's default focus chain follows creation.
    // The base class has made its buttons by now, which is why putButtonsLast moves them behind
    // these.
    m_cardBox = new QComboBox(this);
    m_cardBox->setObjectName(QStringLiteral("cardBox"));
    m_dhcpCaption = new QLabel(tr("DHCP"));
    m_dhcpBox = new QCheckBox(this);
    m_dhcpBox->setObjectName(QStringLiteral("dhcpBox"));
    m_ipCaption = new QLabel(tr("IP Address"));
    m_ipEdit = new CIPLineEdit(this);
    m_ipEdit->setObjectName(QStringLiteral("ipEdit"));
    m_maskCaption = new QLabel(tr("Subnet Mask"));
    m_maskEdit = new CIPLineEdit(this);
    m_maskEdit->setObjectName(QStringLiteral("maskEdit"));
    m_gatewayCaption = new QLabel(tr("Gateway"));
    m_gatewayEdit = new CIPLineEdit(this);
    m_gatewayEdit->setObjectName(QStringLiteral("gatewayEdit"));
    m_firstDnsCaption = new QLabel(tr("First DNS Server"));
    m_firstDnsEdit = new CIPLineEdit(this);
    m_firstDnsEdit->setObjectName(QStringLiteral("firstDnsEdit"));
    m_alternateDnsCaption = new QLabel(tr("Alternate DNS Server"));
    m_alternateDnsEdit = new CIPLineEdit(this);
    m_alternateDnsEdit->setObjectName(QStringLiteral("alternateDnsEdit"));
    m_macCaption = new QLabel(tr("Physical Address"));
    m_macValue = new QLabel(this);
    m_macValue->setObjectName(QStringLiteral("macValue"));
    m_macValue->setTextFormat(Qt::PlainText);

    // The address editors keep their width in every language; a caption longer than the room
    // left beside them takes a second line.
    for (QLabel* caption : {m_cardCaption, m_dhcpCaption, m_ipCaption, m_maskCaption, m_gatewayCaption,
                            m_firstDnsCaption, m_alternateDnsCaption, m_macCaption})
        caption->setWordWrap(true);
    m_cardBox->setStyleSheet(QString::fromLatin1(PageStyles::ComboBox));
    m_cardBox->setContentsMargins(0, 0, 10, 10);
    m_dhcpBox->setStyleSheet(QString::fromLatin1(PageStyles::CheckBox));

    auto* grid = new QGridLayout;
    grid->addWidget(m_cardCaption, 0, 0);
    grid->addWidget(m_cardBox, 0, 1);
    grid->addWidget(m_dhcpCaption, 1, 0);
    grid->addWidget(m_dhcpBox, 1, 1);
    grid->addWidget(m_ipCaption, 2, 0);
    grid->addWidget(m_ipEdit, 2, 1);
    grid->addWidget(m_maskCaption, 3, 0);
    grid->addWidget(m_maskEdit, 3, 1);
    grid->addWidget(m_gatewayCaption, 4, 0);
    grid->addWidget(m_gatewayEdit, 4, 1);
    grid->addWidget(m_firstDnsCaption, 5, 0);
    grid->addWidget(m_firstDnsEdit, 5, 1);
    grid->addWidget(m_alternateDnsCaption, 6, 0);
    grid->addWidget(m_alternateDnsEdit, 6, 1);
    grid->addWidget(m_macCaption, 7, 0);
    grid->addWidget(m_macValue, 7, 1);
    grid->setContentsMargins(80, 40, 200, 0);
    grid->setSpacing(20);
    // The grid has no parent widget until it joins the page's layout here; this is the step that
    // makes the captions children of the page.
    contentLayout()->addLayout(grid);

    // Until the first SetConfig, DNS edits are measured against what the new editors hold.
    m_shownDns[0] = m_firstDnsEdit->address();
    m_shownDns[1] = m_alternateDnsEdit->address();

    // What a screen reader says for each control: its caption.
    m_cardCaption->setBuddy(m_cardBox);
    // A list's own text is its current item; the caption says what it chooses.
    m_cardBox->setAccessibleName(m_cardCaption->text());
    m_dhcpCaption->setBuddy(m_dhcpBox);
    m_dhcpBox->setAccessibleName(m_dhcpCaption->text());
    for (int i = 0; i < AddressFieldCount; ++i) {
        const AddressField f = addressField(i);
        f.caption->setBuddy(f.edit);
        f.edit->setAddressName(f.caption->text());
    }

    // String-based connections are matched at run time: after renaming a slot or changing its
    // parameter type this still compiles, but the connection is not made.
    connect(m_dhcpBox, SIGNAL(stateChanged(int)), this, SLOT(dhcpStateChanged(int)));
    connect(m_cardBox, SIGNAL(currentIndexChanged(int)), this, SLOT(comboxIndexChanged(int)));
}

// Clamps the count stored in the record: -1 gives 0, and anything above MaxCards gives MaxCards.
// An index below this result therefore has an entry in the network block.
int TcpIpDlg::usableCards() const
{
    return qBound(0, RB::i32(m_record, TR::Size, TR::CardCount), TR::MaxCards);
}

void TcpIpDlg::SetConfig(void* data, int size)
{
    if (!data || size != TR::Size)
        return;
    std::memcpy(m_record, data, sizeof m_record);
    m_read = QByteArray(static_cast<const char*>(data), TR::Size);

    {
        // Rebuilding the list must not collect the old widgets into the new record.
        const QSignalBlocker blocker(m_cardBox);
        m_cardBox->clear();
        // The network block holds at most MaxCards entries; a larger count from the device
        // would only add items that have no entry behind them.
        for (int i = 0; i < usableCards(); ++i)
            m_cardBox->insertItem(i, tr("Port") + QLatin1Char(' ') + QString::number(i + 1));
        m_cardBox->setCurrentIndex(usableCards() > 0 ? 0 : -1);
    }
    m_card = 0;
    m_cardViews.clear();

    const int n = TR::Size;
    m_ipEdit->setAddress(shownAddress(TR::cardIp(m_card)));
    m_maskEdit->setAddress(shownAddress(TR::cardMask(m_card)));
    m_gatewayEdit->setAddress(shownAddress(TR::cardGateway(m_card)));
    m_firstDnsEdit->setAddress(shownAddress(TR::dnsFirst()));
    m_alternateDnsEdit->setAddress(shownAddress(TR::dnsAlternate()));
    m_macValue->setText(RB::utf8Text(m_record, n, TR::cardMac(m_card), TR::MacSize));
    m_shownDns[0] = m_firstDnsEdit->address();
    m_shownDns[1] = m_alternateDnsEdit->address();

    // Runs dhcpStateChanged only when the state really changes.
    m_dhcpBox->setChecked(RB::u8(m_record, n, TR::cardFlags(m_card)) & TR::FlagDhcp);
    m_shownCard = collectedCard();
    m_firstShown.clear();
    m_firstShown.insert(m_card, m_shownCard);
}

void TcpIpDlg::dhcpStateChanged(int nState)
{
    const int n = TR::Size;
    // Only cards 0 and 1 have an address-set pair.
    const bool haveSets = RB::i32(m_record, n, TR::AddressSetFlag) != 0 && m_card < TR::SetPairs;
    const bool dhcpOn = nState != Qt::Unchecked;
    // A card the recorder holds without DHCP has its addresses in its entry: those are shown,
    // not a remembered manual set that may be older.
    const bool heldManual = !(RB::u8(m_record, n, TR::cardFlags(m_card)) & TR::FlagDhcp);
    int ip = TR::cardIp(m_card), mask = TR::cardMask(m_card), gateway = TR::cardGateway(m_card);
    if (!dhcpOn && heldManual) {
        // the entry's own
    } else if (haveSets && dhcpOn) {
        ip = TR::dhcpIp(m_card);
        mask = TR::dhcpMask(m_card);
        gateway = TR::dhcpGateway(m_card);
    } else if (haveSets) {
        ip = TR::manualIp(m_card);
        mask = TR::manualMask(m_card);
        gateway = TR::manualGateway(m_card);
    }
    m_ipEdit->setAddress(shownAddress(ip));
    m_maskEdit->setAddress(shownAddress(mask));
    m_gatewayEdit->setAddress(shownAddress(gateway));

    for (CIPLineEdit* edit : {m_ipEdit, m_maskEdit, m_gatewayEdit, m_firstDnsEdit, m_alternateDnsEdit})
        edit->setEnabled(!dhcpOn);
}

// Writes straight into m_record, for a card that is being left. GetConfig calls collectCardInto on
// its own copy instead, so that findGap can turn the result down first.
bool TcpIpDlg::collectCard()
{
    return collectCardInto(m_record);
}

bool TcpIpDlg::collectCardInto(unsigned char* record) const
{
    const int n = TR::Size;
    const int flagsAt = TR::cardFlags(m_card);
    unsigned char flags = RB::u8(record, n, flagsAt) & TR::FlagKeep;
    const bool keep = flags & TR::FlagKeep;
    const bool dhcpOn = m_dhcpBox->isChecked();
    if (dhcpOn)
        flags |= TR::FlagDhcp;
    RB::setU8(record, n, flagsAt, flags);
    // With DHCP on and the keep bit set the device keeps the addresses it has.
    if (dhcpOn && keep)
        return false;
    RB::setText(record, n, TR::cardIp(m_card), TR::AddressSize, m_ipEdit->canonicalAddress().toLocal8Bit());
    RB::setText(record, n, TR::cardMask(m_card), TR::AddressSize, m_maskEdit->canonicalAddress().toLocal8Bit());
    RB::setText(record, n, TR::cardGateway(m_card), TR::AddressSize,
                m_gatewayEdit->canonicalAddress().toLocal8Bit());
    return true;
}

// Collects into a scratch copy and cuts out the shown card's entry. Both sides of a change test
// come from here, so the bits and text that collecting itself rewrites do not look like an edit.
QByteArray TcpIpDlg::collectedCard() const
{
    unsigned char copy[TR::Size];
    std::memcpy(copy, m_record, sizeof copy);
    collectCardInto(copy);
    return QByteArray(reinterpret_cast<const char*>(copy) + TR::card(m_card), TR::CardSize);
}

void TcpIpDlg::collectDns(unsigned char* record, bool onlyEdited) const
{
    const struct { int at; CIPLineEdit* edit; const QString& shown; } fields[] = {
        {TR::dnsFirst(), m_firstDnsEdit, m_shownDns[0]}, {TR::dnsAlternate(), m_alternateDnsEdit, m_shownDns[1]}};
    for (const auto& f : fields) {
        // A server left half typed when DHCP was ticked is not the user's to complete now,
        // and the recorder would refuse it after the card's block had been taken.
        if (m_dhcpBox->isChecked() && f.edit->hasGap())
            continue;
        if (!onlyEdited || f.edit->address() != f.shown)
            RB::setText(record, TR::Size, f.at, TR::AddressSize, f.edit->canonicalAddress().toLocal8Bit());
    }
}

QString TcpIpDlg::shownAddress(int at) const
{
    // An empty text must show empty fields, not the ones shown before.
    const QString text = RB::utf8Text(m_record, TR::Size, at, TR::AddressSize);
    return text.contains(QLatin1Char('.')) ? text : QStringLiteral("...");
}

// Indexes 0 to 2 must keep the order of the offsets in findGap's cardGap, and 3 and 4 that of
// m_shownDns, or a message would name the wrong field. An index outside 0 to 4 is clamped.
TcpIpDlg::AddressField TcpIpDlg::addressField(int i) const
{
    const AddressField fields[] = {{m_ipEdit, m_ipCaption},
                                   {m_maskEdit, m_maskCaption},
                                   {m_gatewayEdit, m_gatewayCaption},
                                   {m_firstDnsEdit, m_firstDnsCaption},
                                   {m_alternateDnsEdit, m_alternateDnsCaption}};
    return fields[qBound(0, i, AddressFieldCount - 1)];
}

bool TcpIpDlg::findGap(const unsigned char* outgoing, int* card, int* field) const
{
    const int n = TR::Size;
    const auto cardGap = [&](int c) {
        const auto baseline = m_firstShown.constFind(c);
        // A card never shown goes back as read; one on DHCP carries no address of the user's.
        if (baseline == m_firstShown.constEnd() || (RB::u8(outgoing, n, TR::cardFlags(c)) & TR::FlagDhcp))
            return -1;
        const int at[] = {TR::cardIp(c), TR::cardMask(c), TR::cardGateway(c)};
        for (int i = 0; i < 3; ++i) {
            const QByteArray sent = RB::text(outgoing, n, at[i], TR::AddressSize);
            const bool unchanged = sent == RB::text(m_read.constData(), m_read.size(), at[i], TR::AddressSize)
                || sent == RB::text(baseline->constData(), TR::CardSize, at[i] - TR::card(c), TR::AddressSize);
            // A card needs its address and mask; no gateway at all is one the recorder takes.
            const bool none = sent.isEmpty() && i == 2;
            if (!unchanged && !none && QString::fromLocal8Bit(sent).split(QLatin1Char('.')).contains(QString()))
                return i;
        }
        return -1;
    };
    *card = m_card;
    if ((*field = cardGap(m_card)) >= 0)
        return true;
    if (!m_dhcpBox->isChecked()) {
        for (int i = 0; i < 2; ++i) {
            const CIPLineEdit* edit = addressField(3 + i).edit;
            if (edit->address() != m_shownDns[i] && edit->hasGap()) {
                *field = 3 + i;
                return true;
            }
        }
    }
    // Cards left with changes were written into the record when they were left.
    QList<int> shownCards = m_firstShown.keys();
    std::sort(shownCards.begin(), shownCards.end());
    for (int c : shownCards) {
        if (c != m_card && (*field = cardGap(c)) >= 0) {
            *card = c;
            return true;
        }
    }
    return false;
}

// In quiet mode it returns before the card switch, so a comparison leaves the screen alone.
// Otherwise the switch runs comboxIndexChanged at once, which keeps the edits of the card being
// left.
int TcpIpDlg::refuse(int card, int field)
{
    if (collectingQuietly())
        return RefusedExplained;
    // The named field must be the one on screen.
    if (card != m_card)
        m_cardBox->setCurrentIndex(card);
    const AddressField f = addressField(field);
    // The page may be destroyed while the message box is open. The editor is its child and goes
    // with it, so focus moves only if the page is still there.
    const QPointer<TcpIpDlg> alive(this);
    KvMessageBox::ShowMessage(this, tr("Error"), tr("%1: enter all four numbers").arg(f.caption->text()),
                              KvMessageBox::Ok);
    if (alive)
        f.edit->editFirstEmpty();
    return RefusedExplained;
}

int TcpIpDlg::GetConfig(void* out, int size)
{
    if (!out || size != TR::Size)
        return 0;
    unsigned char outgoing[TR::Size];
    std::memcpy(outgoing, m_record, sizeof outgoing);
    // Card 0 is collected as the recorder's own console does; another card only when it
    // was changed, so a card that was only looked at goes back exactly as read.
    const bool collect = m_card == 0 || collectedCard() != m_shownCard;
    // The DNS servers belong to the whole device: an edit reaches the record whichever
    // card is shown and whatever that card's DHCP state.
    collectDns(outgoing, !(collect && collectCardInto(outgoing)));
    int card = 0;
    int field = 0;
    if (findGap(outgoing, &card, &field))
        return refuse(card, field);
    // Reached only without a gap, so a refusal leaves out untouched. The baselines stay put: a
    // second call finds the same edits and writes the same bytes.
    std::memcpy(m_record, outgoing, sizeof m_record);
    std::memcpy(out, m_record, sizeof m_record);
    return 1;
}

void TcpIpDlg::showCard()
{
    const int n = TR::Size;
    m_macValue->setText(RB::utf8Text(m_record, n, TR::cardMac(m_card), TR::MacSize));
    const auto view = m_cardViews.constFind(m_card);
    if (view != m_cardViews.constEnd()) {
        {
            const QSignalBlocker blocker(m_dhcpBox);
            m_dhcpBox->setChecked(view->dhcp);
        }
        m_ipEdit->setAddress(view->ip);
        m_maskEdit->setAddress(view->mask);
        m_gatewayEdit->setAddress(view->gateway);
        for (CIPLineEdit* edit : {m_ipEdit, m_maskEdit, m_gatewayEdit, m_firstDnsEdit, m_alternateDnsEdit})
            edit->setEnabled(!view->dhcp);
    } else {
        {
            const QSignalBlocker blocker(m_dhcpBox);
            m_dhcpBox->setChecked(RB::u8(m_record, n, TR::cardFlags(m_card)) & TR::FlagDhcp);
        }
        dhcpStateChanged(m_dhcpBox->checkState());
    }
    m_shownCard = collectedCard();
    if (!m_firstShown.contains(m_card))
        m_firstShown.insert(m_card, m_shownCard);
}

void TcpIpDlg::comboxIndexChanged(int nIndex)
{
    if (nIndex < 0 || nIndex >= usableCards() || nIndex == m_card)
        return;
    // Keep what was changed on the card being left; a card only looked at stays as read.
    if (collectedCard() != m_shownCard)
        collectCard();
    // Taken while m_card still names the old card. The view is stored even without edits; the DNS
    // texts are left out since they are not per card.
    m_cardViews.insert(m_card, CardView{m_ipEdit->address(), m_maskEdit->address(), m_gatewayEdit->address(),
                                        m_dhcpBox->isChecked()});
    m_card = nIndex;
    showCard();
}
