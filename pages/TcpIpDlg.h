#ifndef TCPIPDLG_H
#define TCPIPDLG_H

#include "pages/OrvDlg.h"
#include "records/TcpIpRecord.h"

#include <QByteArray>
#include <QHash>
#include <QString>

class CIPLineEdit;
class QCheckBox;
class QComboBox;
class QLabel;

// Network settings of the recorder's cards: DHCP, address, mask, gateway, the device-wide
// DNS servers and the card's MAC address (read only).
class TcpIpDlg : public OrvDlg
{
    Q_OBJECT
public:
    // The console passes (itself, 3, false).
    explicit TcpIpDlg(QWidget* parent, int buttons = RefreshButton | SaveButton, bool movable = false);

    void SetConfig(void* data, int size) override;
    // Refuses with a message naming the field (RefusedExplained) while an address the user
    // changed has an empty box; an address the DHCP box disables is never held against it.
    int GetConfig(void* out, int size) override;
    int RecordSize() const override { return TcpIpRecord::Size; }

    // The card whose entry is shown and edited.
    int cardIndex() const { return m_card; }

private slots:
    void dhcpStateChanged(int nState);
    void comboxIndexChanged(int nIndex);

private:
    // Number of card entries the network block really holds for this record.
    int usableCards() const;
    // Writes the shown card's flag byte and, unless the device keeps them, its addresses
    // into the record copy. DNS servers are written by GetConfig only.
    bool collectCard();
    // Writes the DNS editors' addresses into record; with onlyEdited, only those changed
    // since the record was shown, so an untouched field stays as read.
    void collectDns(unsigned char* record, bool onlyEdited) const;
    bool collectCardInto(unsigned char* record) const;
    // The five address fields in the order IP, mask, gateway, first DNS, alternate DNS.
    static constexpr int AddressFieldCount = 5;
    struct AddressField {
        CIPLineEdit* edit;
        QLabel* caption;
    };
    AddressField addressField(int i) const;
    // The address text at record offset AT as the editors take it: one without any dot
    // (an empty field) as four empty boxes.
    QString shownAddress(int at) const;
    // The first changed address with an empty box that outgoing would carry: its card and
    // its index for addressField.
    bool findGap(const unsigned char* outgoing, int* card, int* field) const;
    int refuse(int card, int field);
    // The card's entry as collecting it now would leave it.
    QByteArray collectedCard() const;
    void showCard();

    QLabel* m_cardCaption = nullptr;
    QComboBox* m_cardBox = nullptr;
    QLabel* m_dhcpCaption = nullptr;
    QCheckBox* m_dhcpBox = nullptr;
    QLabel* m_ipCaption = nullptr;
    CIPLineEdit* m_ipEdit = nullptr;
    QLabel* m_maskCaption = nullptr;
    CIPLineEdit* m_maskEdit = nullptr;
    QLabel* m_gatewayCaption = nullptr;
    CIPLineEdit* m_gatewayEdit = nullptr;
    QLabel* m_firstDnsCaption = nullptr;
    CIPLineEdit* m_firstDnsEdit = nullptr;
    QLabel* m_alternateDnsCaption = nullptr;
    CIPLineEdit* m_alternateDnsEdit = nullptr;
    QLabel* m_macCaption = nullptr;
    QLabel* m_macValue = nullptr;
    unsigned char m_record[TcpIpRecord::Size] = {};
    int m_card = 0;
    QByteArray m_shownCard; // the shown card's entry as collected right after it was shown
    QString m_shownDns[2];  // the DNS editors' addresses right after the record was shown
    // The record as it arrived, and each card's entry as collected when it was first shown
    // after that: what the user has not changed is never held against a save.
    QByteArray m_read;
    QHash<int, QByteArray> m_firstShown;

    // What a card showed when it was left, so that coming back shows exactly that.
    struct CardView {
        QString ip, mask, gateway;
        bool dhcp = false;
    };
    QHash<int, CardView> m_cardViews;
};

#endif
