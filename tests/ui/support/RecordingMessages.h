#pragma once

#include "ui/window/UserMessages.h"

#include <QStringList>

#include <deque>

namespace zd::test {

// Answers the windows' questions from a list given by the test and records every text shown.
class RecordingMessages final : public ui::UserMessages {
public:
    void inform(QString const& text, Icon) override { shown << text; }
    bool askYesNo(QString const& text) override
    {
        shown << text;
        return next() == Answer::Yes;
    }
    Answer askYesNoCancel(QString const& text) override
    {
        shown << text;
        return next();
    }

    QStringList shown;
    std::deque<Answer> answers; // taken in order; Cancel when none is left

private:
    Answer next()
    {
        if (answers.empty())
            return Answer::Cancel;
        Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

}
