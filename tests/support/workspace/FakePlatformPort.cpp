/*
 * Each chooser records its request, then takes the answer at the front of its own queue, so
 * answers are used up in the order the test added them. A queued nullopt cancels one chooser in
 * the middle of a sequence, which an empty queue can only do at its end.
 */
#include "FakePlatformPort.h"

namespace {
std::optional<QString> nextAnswer(QList<std::optional<QString>> &answers)
{
    return answers.isEmpty() ? std::nullopt : answers.takeFirst();
}
} // namespace

std::optional<QString> FakePlatformPort::chooseFolder(const Chooser &chooser)
{
    folderChoosers.append(chooser);
    return nextAnswer(folderAnswers);
}

std::optional<QString> FakePlatformPort::chooseFile(const MediaChooser &chooser)
{
    fileChoosers.append(chooser);
    return nextAnswer(fileAnswers);
}

std::optional<QString> FakePlatformPort::chooseSaveLocation(const SaveChooser &chooser)
{
    saveChoosers.append(chooser);
    return nextAnswer(saveAnswers);
}

QStringList FakePlatformPort::proposedSaveNames() const
{
    QStringList names;
    for (const SaveChooser &chooser : saveChoosers)
        names.append(chooser.proposedFileName);
    return names;
}

WorkspacePlatformPort::UnsavedChangesAnswer
FakePlatformPort::askAboutUnsavedChanges(const UnsavedChangesQuestion &question)
{
    unsavedChangesQuestions.append(question);
    // The question is already recorded here, so the callback can inspect it, and the answer is
    // taken only afterwards, so the callback can still queue one.
    if (whileAskedAboutUnsavedChanges)
        whileAskedAboutUnsavedChanges();
    return unsavedChangesAnswers.isEmpty() ? UnsavedChangesAnswer::stay : unsavedChangesAnswers.takeFirst();
}
