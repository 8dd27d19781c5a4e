#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace kavlo::sim {
class SimPty;
}

namespace kavlo::test {

// The device's side of a real serial line: a pseudo-terminal whose other
// end the link under test opens by path.
class FarEnd {
public:
    FarEnd();
    ~FarEnd();

    QString path() const;
    // Puts all the bytes on the line at once.
    void write(const QByteArray& bytes);
    // What the link has written so far and nobody has read yet.
    QByteArray read();
    // Reads for ms milliseconds while the event loop runs.
    QByteArray readFor(int ms);
    // The device goes away, as a pulled USB adapter does.
    void hangUp();
    int masterFd() const;

private:
    std::unique_ptr<sim::SimPty> m_pty;
    QString m_path;
};

} // namespace kavlo::test
