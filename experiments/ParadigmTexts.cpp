/*
 * Builds the translated status, side and stimulus texts for the experiment panel. Each translation
 * is fetched into a function-local static on the first call, and stimulation wraps its text with
 * coloured.
 */
#include "ParadigmTexts.h"

#include <QCoreApplication>
#include <QLocale>

QString ParadigmTexts::runStatus(bool start, bool backgroundStored, const QString& where)
{
    static const QString awaiting = QCoreApplication::translate("Generic", "Awaiting rodent");
    static const QString finished = QCoreApplication::translate("Generic", "Experiment finished");
    static const QString initialize = QCoreApplication::translate("Generic", "Initialize background");
    // When stopped, the location is ignored; only whether a background is stored picks the text.
    if (!start)
        return backgroundStored ? finished : initialize;
    // With where "arena" the result is "Awaiting rodent <b> arena</b>", with the space inside the
    // bold tag.
    return where.isEmpty() ? awaiting : awaiting + QStringLiteral(" <b> ") + where + QStringLiteral("</b>");
}

QString ParadigmTexts::onSide(bool left)
{
    static const QString leftSide = QCoreApplication::translate("Generic", "on the left side");
    static const QString rightSide = QCoreApplication::translate("Generic", "on the right side");
    return left ? leftSide : rightSide;
}

QString ParadigmTexts::coloured(const QString& colour, const QString& text)
{
    // The two-string arg fills %1 and %2 in one pass, so a "%1" inside the text is not substituted
    // again.
    return QStringLiteral("<span style=\"color: %1\">%2</span>").arg(colour, text);
}

QString ParadigmTexts::stimulation(const QString& word, double milliamperes)
{
    // The unit carries its own leading space. With 0.5 mA and a German default locale the inner
    // text is "word (0,5 mA)".
    static const QString unit = QCoreApplication::translate("Generic", " mA");
    // With the decimal sign of the current's field beside it.
    return coloured(QStringLiteral("#C30"),
                    word + QStringLiteral(" (") + QLocale().toString(milliamperes, 'f', 1) + unit + QLatin1Char(')'));
}

QString ParadigmTexts::secondsSuffix()
{
    static const QString suffix = QCoreApplication::translate("Generic", " s");
    return suffix;
}
