#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace velmaro {

// One running program per user: the first start listens on a local socket in the
// user's runtime folder (a named pipe on Windows); a later start finds it there,
// asks it to show its window and ends.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // The socket of the current user.
    static QString DefaultName();

    explicit SingleInstance(QString name = DefaultName(), QObject* parent = nullptr);

    // True when this is the first start, which then listens for later ones. False
    // when another one runs; it has been asked to show its window.
    bool BecomeFirst();

signals:
    void showRequested();

private:
    bool AskRunningToShow();

    QString name_;
    QLocalServer* server_ = nullptr;
};

}  // namespace velmaro
