// The server field's text split into the address and the port the login
// sends: "address:port", the port 6858 when none is given, 0 when the port
// text is no number from 0 to 65535. Pure; no Qt GUI.
#pragma once

#include <QString>

class ServerText
{
public:
    static constexpr int kDefaultPort = 6858;
    // The address field of the device record holds 1023 Latin-1 bytes.
    static constexpr int kMaxAddressLength = 1023;

    explicit ServerText(const QString& text);

    // False when no address is left or it does not fit the record's
    // Latin-1 field: the login must not go on with it.
    bool isValid() const { return _valid; }
    const QString& address() const { return _address; }
    int port() const { return _port; }

private:
    QString _address;
    int _port = kDefaultPort;
    bool _valid = false;
};
