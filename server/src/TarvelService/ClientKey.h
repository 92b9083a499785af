// Key of one request: the connection it came on and its sequence number.
// Valid when both are non-zero; only valid keys are ever compared.
#pragma once

namespace netservice_tarvel {

class ClientKey {
public:
    ClientKey() = default;
    ClientKey(int connectionId, unsigned int seqNumber) : m_connectionId(connectionId), m_seqNumber(seqNumber) {}

    int ConnectionId() const { return m_connectionId; }
    unsigned int SeqNumber() const { return m_seqNumber; }
    bool IsValid() const { return m_connectionId != 0 && m_seqNumber != 0; }

    // Ordered by connection id (signed), then sequence number (unsigned).
    bool operator<(const ClientKey& other) const
    {
        if (m_connectionId != other.m_connectionId)
            return m_connectionId < other.m_connectionId;
        return m_seqNumber < other.m_seqNumber;
    }
    bool operator>(const ClientKey& other) const { return other < *this; }
    bool operator==(const ClientKey& other) const
    {
        return m_connectionId == other.m_connectionId && m_seqNumber == other.m_seqNumber;
    }

private:
    int m_connectionId = 0;
    unsigned int m_seqNumber = 0;
};

} // namespace netservice_tarvel
