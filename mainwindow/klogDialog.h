#pragma once
// The viewer of Kodi's log on a device, read with the device shell's cat.

#include <QByteArray>
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTextBrowser;

// cat's whole answer as the viewer shows it: UTF-8, without the zero bytes a
// crash leaves in a log (the text goes on after them).
QString shownLogText(const QByteArray &output);

// Kodi's log can grow to gigabytes, more than a viewer can show: of a larger
// log only its last klogShownLimit bytes are read and shown.
constexpr qint64 klogShownLimit = 4 * 1024 * 1024;
// The viewer's text of the last bytes of a log of `total` bytes: all of it
// when it is whole, else a line that says so and the lines from the first
// whole one on.
QString shownLogTail(const QByteArray &tail, qint64 total);

// What Swap shows of cat's answer for `path`: nothing when cat failed (adb's
// exit code, or cat's own missing-file line as the whole answer, which a device
// without exit codes gives), else the answer as it is: Kodi often logs
// "No such file or directory" itself.
QString swappedLogText(const QString &output, bool exitedOk, const QString &path);

class klogDialog : public QDialog
{
    Q_OBJECT

public:
    explicit klogDialog(QWidget *parent = nullptr);
    ~klogDialog() override;

    // `adb` is the device's adb prefix, `logFolder` the device folder of the
    // logs, ending with "/". Shows "kodi.log".
    void showLog(const QString &adb, const QString &logFolder);

private slots:
    void on_kswapButton_clicked();
    void on_kcopyButton_clicked();

private:
    QString catCommand(const QString &fileName) const;

    QLabel *klogfileName;
    QTextBrowser *klogBrowser;
    QPushButton *kcopyButton;
    QPushButton *kswapButton;
    QPushButton *kquitButton;
    QString adbPrefix;
    QString folder;
    QString shownText;
    bool showingCurrent = true;
    int swapsStarted = 0;
    const QString currentLogName = QStringLiteral("kodi.log");
    const QString formerLogName = QStringLiteral("kodi.old.log");
};
