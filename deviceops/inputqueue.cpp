/*
 * Runs each device's commands strictly one after another without blocking. queueDeviceInput
 * appends to that device's queue and starts it only when nothing is running for it. startNext
 * launches one process and returns; the finish handler reports the result, then calls startNext
 * again for the following entry. The queues and running set live in one object parented to the
 * application.
 */
#include "deviceops/inputqueue.h"

#include "core/process.h"
#include "core/quitguard.h"
#include "core/quoting.h"

#include <QCoreApplication>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QProcess>
#include <QQueue>
#include <QSet>

#include <memory>

namespace vantrel {

namespace {

struct Pending {
    QString command;
    std::function<void(const QString &, bool)> done;
};

// Owned by the application, so that no process outlives it.
class InputQueues : public QObject
{
public:
    using QObject::QObject;

    QHash<QString, QQueue<Pending>> waiting;
    QSet<QString> running;
};

InputQueues *inputQueues()
{
    // QPointer becomes null if the application deletes the object, so a later call makes a new one
    // instead of using a dangling pointer.
    static QPointer<InputQueues> queues;
    if (!queues)
        queues = new InputQueues(QCoreApplication::instance());
    return queues;
}

void startNext(const QString &device)
{
    InputQueues *queues = inputQueues();
    QQueue<Pending> &queue = queues->waiting[device];
    while (!queue.isEmpty()) {
        Pending next = queue.dequeue();
        QStringList args = splitCommandLine(next.command);
        // An empty or quit-refused command still gets its callback, with no output and failure,
        // and the loop moves on.
        if (args.isEmpty() || refusedAtQuit(next.command)) {
            if (next.done)
                next.done(QString(), false);
            continue;
        }
        const QString program = args.takeFirst();

        auto *process = new QProcess(queues);
        process->setProcessChannelMode(QProcess::MergedChannels);
        // A quit waits for the press as for any command, and may end it.
        auto *wait = new CommandWait(process, next.command);
        queues->running.insert(device);
        // Both signals may report one process; the shared flag lets only the first report and
        // advance the queue.
        auto finished = std::make_shared<bool>(false);
        auto finish = [=](bool exitedOk) {
            if (*finished)
                return;
            *finished = true;
            const QString output = decodeOutput(process->readAll());
            process->deleteLater();
            if (next.done)
                next.done(output, exitedOk);
            // The next one starts before the wait ends, so a quit waits for it too.
            InputQueues *owner = inputQueues();
            // Cleared before startNext, which sets it again if another command starts.
            owner->running.remove(device);
            startNext(device);
            delete wait;
        };
        QObject::connect(process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), process,
                         [=](int exitCode, QProcess::ExitStatus status) {
                             finish(status == QProcess::NormalExit && exitCode == 0);
                         });
        QObject::connect(process, &QProcess::errorOccurred, process, [=](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                finish(false);
        });
        process->start(program, args, QIODevice::ReadWrite);
        // Only one process runs per device; the rest wait for this one's finish.
        return;
    }
    // A drained queue's entry is dropped so the hash keeps no idle devices.
    queues->waiting.remove(device);
}

} // namespace

void queueDeviceInput(const QString &device, const QString &commandLine,
                      std::function<void(const QString &output, bool exitedOk)> done)
{
    InputQueues *queues = inputQueues();
    queues->waiting[device].enqueue({commandLine, std::move(done)});
    // If one is running, its finish handler will start this entry in turn.
    if (!queues->running.contains(device))
        startNext(device);
}

} // namespace vantrel
