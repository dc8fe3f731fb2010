#pragma once
// Stands in for the default browser: while it lives, every http and https
// address handed to the desktop services is recorded instead of opened.

#include <QObject>
#include <QStringList>

class QUrl;

class BrowserRecorder : public QObject
{
    Q_OBJECT
public:
    BrowserRecorder();
    ~BrowserRecorder() override;

    QStringList opened;  // in order, as text

public slots:
    void open(const QUrl &url);
};
