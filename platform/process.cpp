// platform/process.cpp: detached program start through QProcess.
#include "platform/process.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <cerrno>

namespace platform {

io_result run_process(const std::vector<std::string>& argv)
{
    if (argv.empty() || argv.front().empty())
        return io_result{EINVAL};
    QStringList arguments;
    for (auto it = argv.begin() + 1; it != argv.end(); ++it)
        arguments << QString::fromStdString(*it);
    if (!QProcess::startDetached(QString::fromStdString(argv.front()), arguments))
        return io_result{ENOENT};
    return io_result::success();
}

}  // namespace platform
