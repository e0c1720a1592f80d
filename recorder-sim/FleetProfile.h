// One profile made into many devices for a fleet: recorder i of n gets its own serial number
// (the last digits replaced by its number, 1 to n), its own card addresses (the host part
// moved up by i inside each card's subnet, wrapping there) and its own MAC addresses.
// Recorder 1 keeps the profile's addresses.
#ifndef SIM_FLEETPROFILE_H
#define SIM_FLEETPROFILE_H

#include <QJsonObject>
#include <QString>

namespace sim {

class FleetProfile
{
public:
    // index: 0 to count - 1.
    static QJsonObject device(const QJsonObject& profile, int index, int count);
    // The serial number of recorder index of count.
    static QString serial(const QString& serial, int index, int count);

private:
    static QString shiftAddress(const QString& address, const QString& mask, int by);
    static QString shiftMac(const QString& mac, int by);
};

}

#endif
