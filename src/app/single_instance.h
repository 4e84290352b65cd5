#pragma once

#include <memory>

#include <QObject>
#include <QString>

namespace velmaro {

// One running program per user: the first start listens on a local socket in a
// folder of the user's own (a named pipe on Windows); a later start finds it there,
// asks it to show its window and ends. On Linux both ends check that the other
// runs as the same user.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The socket of the current user; empty when no private folder can be had, and
    // the program then runs without looking for a running copy.
    static QString DefaultName();

    explicit SingleInstance(QString name = DefaultName(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this is the first start, which then listens for later ones. False
    // when another one runs; it has been asked to show its window.
    bool BecomeFirst();

signals:
    void showRequested();

private:
    // The system's side: the socket or pipe that later starts reach.
    struct Listener;

    bool AskRunningToShow();
    // Starts listening; false when the name is taken or cannot be used.
    bool Listen();
    // Removes what a program that ended without cleaning up left under the name.
    void RemoveStale();

    QString name_;
    std::unique_ptr<Listener> listener_;
};

// What a later start sends.
inline constexpr char kShowRequest[] = "show\n";

}  // namespace velmaro
