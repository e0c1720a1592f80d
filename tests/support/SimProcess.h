// The simulator run as a program, the way an operator starts it: started with its options,
// ready once it said where it listens, stopped with SIGTERM.
#ifndef SIMPROCESS_H
#define SIMPROCESS_H

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

class SimProcess
{
public:
    // Starting, listening and stopping on a busy machine.
    static constexpr int ReadyMs = 60000;

    static QString program();
    // Writes the compiled-in profile (a name such as "local8") with one administrator
    // account to path, for the program to load; false when either cannot be done.
    static bool writeProfile(const QString& path, const QString& profile, const QString& user, const QByteArray& password);

    SimProcess() = default;
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    // Runs the next start() with this soft and hard open-file limit (0: as inherited).
    void setOpenFileLimit(int limit) { m_openFiles = limit; }
    // Starts it and waits for the line naming the (first) port; false, with stderr in
    // errorText(), when it ended or said nothing in time.
    // extra: variables set for it besides the test's own.
    bool start(const QStringList& args, const QProcessEnvironment& extra = QProcessEnvironment());
    // SIGTERM, then the exit; its exit code, or -1 when it did not stop cleanly.
    int stop();
    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    QByteArray errorText() { return m_err += m_process.readAllStandardError(); }
    const QByteArray& output() const { return m_out; }

private:
    QProcess m_process;
    QByteArray m_out;
    QByteArray m_err;
    quint16 m_port = 0;
    int m_openFiles = 0;
};

#endif
