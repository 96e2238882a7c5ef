// Which button the back key presses: the marked one in front, shown and interactable.
#include <gtest/gtest.h>

#include "engine/ui/back_key_button.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "ui_test_support.h"

namespace {

class BackKey : public uitest::UiTest {
protected:
    engine::Button* MarkedButton(engine::Canvas* canvas, const std::string& name, int* clicks) {
        engine::Image* img = MakeImage(&canvas->object(), name, {});
        auto* b = img->object().AddComponent<engine::Button>();
        img->object().AddComponent<engine::BackKeyButton>();
        b->OnClick.Add([clicks] { ++*clicks; });
        return b;
    }
};

TEST_F(BackKey, PressesTheMarkedButtonOnTheCanvasInFrontWhileItCanBePressed) {
    int behind = 0, front = 0, unmarked = 0;
    engine::Canvas* low = MakeCanvas("Low", 10);
    engine::Canvas* high = MakeCanvas("High", 110);
    engine::Button* back = MarkedButton(low, "Retry", &behind);
    engine::Button* no = MarkedButton(high, "No", &front);
    // A button without the mark is never the back key's, even in front.
    auto* plain = MakeImage(&high->object(), "Yes", {})->object().AddComponent<engine::Button>();
    plain->OnClick.Add([&] { ++unmarked; });
    engine.Frame(0.02f);

    ASSERT_EQ(engine::BackKeyButton::Front(), no);
    EXPECT_TRUE(engine::BackKeyButton::Front()->Click());
    EXPECT_EQ(front, 1);
    EXPECT_EQ(behind, 0);

    // Not interactable, hidden, or on a hidden canvas: the one behind is pressed.
    no->interactable = false;
    EXPECT_EQ(engine::BackKeyButton::Front(), back);
    EXPECT_FALSE(no->Click()) << "a button that can't be pressed is not clicked by a key either";
    EXPECT_EQ(front, 1);
    no->interactable = true;
    no->object().AddComponent<engine::CanvasGroup>()->interactable = false;
    EXPECT_EQ(engine::BackKeyButton::Front(), back);
    no->object().SetActive(false);
    EXPECT_EQ(engine::BackKeyButton::Front(), back);
    no->object().SetActive(true);
    high->SetEnabled(false);
    EXPECT_EQ(engine::BackKeyButton::Front(), back);

    back->object().SetActive(false);
    EXPECT_EQ(engine::BackKeyButton::Front(), nullptr);
    EXPECT_EQ(unmarked, 0);
}

}  // namespace
