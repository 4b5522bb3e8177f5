// platform/process.cpp: detached program start through QProcess.
#include "platform/process.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace platform {

bool run_process(const std::vector<std::string>& argv)
{
    if (argv.empty() || argv.front().empty())
        return false;
    QStringList arguments;
    for (auto it = argv.begin() + 1; it != argv.end(); ++it)
        arguments << QString::fromStdString(*it);
    return QProcess::startDetached(QString::fromStdString(argv.front()), arguments);
}

}  // namespace platform
