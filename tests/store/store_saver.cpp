// Saves sessions in a loop and prints the number of each one the store has
// written, until it is killed. Used by the kill -9 test.
//   store_saver <database> <first number>
#include "store/DataStore.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    DataStore store(QString::fromLocal8Bit(argv[1]));
    for (long n = std::atol(argv[2]);; ++n) {
        AppSession session;
        session.bundleID = QStringLiteral("s%1").arg(n);
        session.appName = session.bundleID;
        session.startTime = std::chrono::system_clock::now();
        session.endTime = session.startTime + std::chrono::seconds(5);
        session.duration = 5;
        store.saveSession(session);
        // Written once the queue is empty again: only then is it promised.
        if (store.flush())
            std::printf("%ld\n", n);
        std::fflush(stdout);
    }
}
