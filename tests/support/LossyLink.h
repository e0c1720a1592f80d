// A loopback relay between a client and a recorder that loses the recorder's answer to a
// chosen write: the write reaches the recorder and is carried out, the answer never reaches
// the client, and both connections close. What a network cut right after a write looks like
// to a tool, which a recorder's own faults (they close only between answers) cannot show.
#ifndef LOSSYLINK_H
#define LOSSYLINK_H

#include <atomic>
#include <cstdint>
#include <thread>

class LossyLink
{
public:
    // cutAtWrite: the write (SetConfig or SetNetEncodeConfig request, counted from 1 over
    // every connection) whose answer is lost; 0 loses nothing.
    LossyLink(uint16_t recorderPort, int cutAtWrite);
    ~LossyLink();
    LossyLink(const LossyLink&) = delete;
    LossyLink& operator=(const LossyLink&) = delete;

    // Listens on 127.0.0.1; false when it cannot.
    bool start();
    uint16_t port() const { return m_port; }
    bool didCut() const { return m_cut; }

private:
    void serve();
    void relay(int client, int recorder);

    uint16_t m_recorderPort;
    int m_cutAtWrite;
    int m_listen = -1;
    uint16_t m_port = 0;
    int m_writes = 0;   // the relay thread's own
    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_cut{false};
    std::thread m_thread;
};

#endif
