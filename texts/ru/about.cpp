/*
 * Russian texts of the About window, one string per AboutTexts field.
 */
#include "texts/about_texts.h"

const AboutTexts ru_about_texts{
    .window_title = "О программе",
    .subtitle = "Расчёт ROI, риска и перспективности офферов",
    .description =
        "Профессиональный инструмент для арбитражников трафика:\n"
        "анализ рентабельности, оценка рисков и срока окупаемости офферов.",
    .maker = "Разработчик: Norvane",
    .close = "Закрыть",
};
