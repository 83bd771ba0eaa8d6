/*
 * Words a notice about the sessions table in Chinese or English; Kind::none gives an empty string.
 */
#include "store/StoreNotice.h"

QString StoreNotice::text(bool chinese) const
{
    switch (kind) {
    case Kind::none:
        break;
    case Kind::tableMadeAgain:
        return chinese ? QStringLiteral("数据文件中的会话表不见了，已重新创建")
                       : QStringLiteral("The sessions table was missing from the data file and "
                                        "has been made again");
    case Kind::tableSetAside:
        // Both wordings carry %1, so the one arg() call fills in the kept table's name whichever
        // language is chosen.
        return (chinese ? QStringLiteral("会话表结构有误，已原样保留为 %1，并新建了一张")
                        : QStringLiteral("The sessions table had the wrong shape: it is kept as "
                                         "%1 and a new one was made"))
            .arg(setAsideTable);
    }
    return {};
}
