#include "widgets/KoreanInterface.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>
#include <langinfo.h>

namespace ortivue {

namespace {

const QByteArray kKorean = QByteArrayLiteral("ko_KR.UTF-8");

// Qt 6 asks for the file dialog's kinds ("Folder", "Drive", "%1 File") under a new context
// that its Korean translation does not carry yet; the same words are translated under the
// file dialog's own context.
class KoreanQtTranslator : public QTranslator {
public:
    using QTranslator::QTranslator;

    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        QString text = QTranslator::translate(context, sourceText, disambiguation, n);
        if (text.isEmpty() && qstrcmp(context, "QAbstractFileIconProvider") == 0)
            text = QTranslator::translate("QFileDialog", sourceText, disambiguation, n);
        return text;
    }
};

} // namespace

bool installKoreanInterface(QCoreApplication& app)
{
    const QLocale korean(QLocale::Korean, QLocale::SouthKorea);
    QLocale::setDefault(korean);
    auto* translator = new KoreanQtTranslator(&app);
    if (!translator->load(korean, QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

KoreanSystemLocale::KoreanSystemLocale()
{
    // LC_ALL would win over the categories Qt reads; the user's choice stands in for LANG
    // meanwhile, so numbers and the character set stay theirs.
    const char* names[] = {"LC_ALL", "LANG", "LC_TIME", "LC_MESSAGES"};
    for (const char* name : names)
        saved_.append({QByteArray(name), {qEnvironmentVariableIsSet(name), qgetenv(name)}});
    const QByteArray all = qgetenv("LC_ALL");
    if (!all.isEmpty()) {
        qunsetenv("LC_ALL");
        qputenv("LANG", all);
    }
    qputenv("LC_TIME", kKorean);
    qputenv("LC_MESSAGES", kKorean);
}

KoreanSystemLocale::~KoreanSystemLocale()
{
    release();
}

void KoreanSystemLocale::release()
{
    if (released_)
        return;
    released_ = true;
    for (const auto& [name, value] : std::as_const(saved_)) {
        if (value.first)
            qputenv(name.constData(), value.second);
        else
            qunsetenv(name.constData());
    }
    // The application object set the C library's locale from the borrowed environment.
    std::setlocale(LC_ALL, "");
    // Qt needs UTF-8 characters, as it sees to at its start.
    const char* codeset = nl_langinfo(CODESET);
    if (qstricmp(codeset, "UTF-8") != 0 && qstricmp(codeset, "utf8") != 0)
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

} // namespace ortivue
