/*
 * Tests the main component's geometry and painting. Bounds are checked at 800x600 and after a
 * resize to 1280x1000, and children must stay inside their parents at tiny sizes. Painting is
 * checked for the header, for disabled rows at half opacity and for the progress overlay's bar. A
 * last test covers log lines, which pump the message loop only when the status line changes. Each
 * test starts an unprepared component and checks bounds or sampled pixels.
 */
#include "screens/license_screen.h"
#include "support/installer_fixture.h"

using Layout = InstallerFixture;

TEST_F (Layout, ChildrenTakeTheirPlacesAt800By600AndWhenMaximised)
{
    auto c = start (TestPackage::demo());
    using R = juce::Rectangle<int>;

    // Below a 100-pixel header, content is inset by 10 with a 10 gap between columns: (800 - 30) /
    // 2 = 385, so the right column starts at 10 + 385 + 10 = 405.
    EXPECT_EQ (c->licenseScreen->getBounds(), R (0, 100, 800, 500));
    EXPECT_EQ (c->licenseScreen->licenseEditor.getBounds(), R (10, 10, 780, 390));
    EXPECT_EQ (c->licenseScreen->cancelButton.getBounds(), R (10, 410, 385, 80));
    EXPECT_EQ (c->licenseScreen->agreeButton.getBounds(), R (405, 410, 385, 80));
    // The bottom buttons are 80 high and 10 from the bottom edge: 600 - 10 - 80 = 510.
    EXPECT_EQ (c->cancelButton.getBounds(), R (10, 510, 385, 80));
    EXPECT_EQ (c->installButton.getBounds(), R (405, 510, 385, 80));
    EXPECT_EQ (c->uninstallButton.getBounds(), R (700, 80, 90, 20));
    // The 400x100 overlay is centred: (800 - 400) / 2 = 200 and (600 - 100) / 2 = 250.
    EXPECT_EQ (c->progressComponent.getBounds(), R (200, 250, 400, 100));
    // A 2x3 grid of 123-high cells with 10 gaps: rows start at 110, 110 + 133 = 243 and 376.
    const R cells[] = { R (10, 110, 385, 123), R (405, 110, 385, 123), R (10, 243, 385, 123),
                        R (405, 243, 385, 123), R (10, 376, 385, 123), R (405, 376, 385, 123) };
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ (c->installers[i]->getBounds(), cells[i]) << i;

    // A row's own children: label on top, chooser in the bottom third.
    auto* row = c->installers[0];
    // The toggle takes the top third of the 123-high row (41). The chooser sits in the bottom
    // third, inset by 5: y 82 + 5 = 87, height 41 - 10 = 31.
    EXPECT_EQ (row->selectToggle.getBounds(), R (5, 0, 380, 41));
    EXPECT_EQ (row->folderChooser.getBounds(), R (5, 87, 375, 31));
    EXPECT_EQ (row->hideSettings.getBounds(), row->folderChooser.getBounds());

    // At 1280x1000: columns are (1280 - 30) / 2 = 625 wide; rows are 256 high on a 266 step, so
    // the third starts at 110 + 532 = 642. The overlay moves to (440, 450).
    c->setSize (1280, 1000);
    EXPECT_EQ (c->licenseScreen->getBounds(), R (0, 100, 1280, 900));
    EXPECT_EQ (c->installButton.getBounds(), R (645, 910, 625, 80));
    EXPECT_EQ (c->installers[5]->getBounds(), R (645, 110 + 266 * 2, 625, 256));
    EXPECT_EQ (c->progressComponent.getBounds(), R (440, 450, 400, 100));
}

// The framework turns a negative width or height into 0, so what tiny sizes
// can break is where the children go: the licence text and each row's
// children must stay inside their parent whenever they have any area.
TEST_F (Layout, AtTinySizesTheLicenceTextAndTheRowsChildrenStayInside)
{
    auto c = start (TestPackage::demo());
    // A child with empty bounds passes; otherwise its rectangle must lie within the parent's local
    // bounds.
    const auto expectInside = [] (juce::Component& parent, juce::Component& child)
    {
        const auto bounds = child.getBounds();
        EXPECT_TRUE (bounds.isEmpty() || parent.getLocalBounds().contains (bounds))
            << child.getName() << " at " << bounds.toString() << " in " << parent.getLocalBounds().toString();
    };

    // Sizes include zero and heights below the 100-pixel header (95 and 80).
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (15, 95), juce::Point<int> (50, 130), juce::Point<int> (800, 80) })
    {
        SCOPED_TRACE (size.toString());
        c->setSize (size.x, size.y);
        expectInside (*c->licenseScreen, c->licenseScreen->licenseEditor);
    }

    auto* row = c->installers[1];
    for (const auto size : { juce::Point<int> (0, 0), juce::Point<int> (3, 2), juce::Point<int> (12, 30), juce::Point<int> (100, 0), juce::Point<int> (40, 16) })
    {
        SCOPED_TRACE (size.toString());
        row->setSize (size.x, size.y);
        for (auto* child : row->getChildren())
            expectInside (*row, *child);
        // Painting into a 10x10 image at each tiny size must not crash.
        juce::Image image (juce::Image::ARGB, 10, 10, true);
        juce::Graphics g (image);
        row->paintEntireComponent (g, false);   // must not crash
    }
}

TEST_F (Layout, HeaderAndBackgroundArePainted)
{
    auto c = start (TestPackage::demo());
    juce::Image image (juce::Image::RGB, 800, 600, true);
    {
        juce::Graphics g (image);
        c->paint (g);
    }
    // The top-left corner carries the background colour.
    EXPECT_EQ (image.getPixelAt (5, 5).getARGB(), 0xFF001F36u);
    // The logo (a white square in the test package) is drawn centred in x 100..700, y 20..70.
    EXPECT_EQ (image.getPixelAt (400, 45).getARGB(), 0xFFFFFFFFu);
    // The edition line is half-transparent white text around the centre of y 80..100.
    bool textFound = false;
    // Looks for any pixel brighter than 0.3 in the band x 300..500, y 80..100.
    for (int x = 300; x < 500 && ! textFound; ++x)
        for (int y = 80; y < 100 && ! textFound; ++y)
            textFound = image.getPixelAt (x, y).getBrightness() > 0.3f;
    EXPECT_TRUE (textFound);
}

TEST_F (Layout, DisabledRowsPaintAtHalfOpacity)
{
    auto c = start (TestPackage::demo());
    auto* row = c->installers[2];
    row->setBounds (0, 0, 100, 60);

    // Paints only the row itself and returns the alpha at a point near its top.
    auto paintRow = [row]
    {
        juce::Image image (juce::Image::ARGB, 100, 60, true);
        juce::Graphics g (image);
        row->paint (g);
        return image.getPixelAt (50, 5).getAlpha();
    };
    const auto enabledAlpha = paintRow();
    row->setEnabled (false);
    const auto disabledAlpha = paintRow();

    // An enabled row's background has alpha 0x40; disabling halves it to 0x20, within one step of
    // rounding.
    EXPECT_EQ (enabledAlpha, 0x40);
    EXPECT_NEAR (disabledAlpha, 0x20, 1);
}

TEST_F (Layout, OverlayShowsProgressAsABarFromTheLeft)
{
    auto c = start (TestPackage::demo());
    // A progress below 1 shows the overlay; at 1.0 it is hidden again.
    c->setProgress (0.5f);
    EXPECT_TRUE (c->progressComponent.isVisible());

    juce::Image image (juce::Image::RGB, 400, 100, true);
    {
        juce::Graphics g (image);
        c->progressComponent.paint (g);
    }
    EXPECT_EQ (image.getPixelAt (20, 5).getARGB(), 0xFFD3D3D3u);   // left half: grey bar
    EXPECT_EQ (image.getPixelAt (380, 5).getARGB(), 0xFFFFFFFFu);  // right half: white
    EXPECT_EQ (image.getPixelAt (0, 50).getARGB(), 0xFF000000u);   // outline

    c->setProgress (1.0f);
    EXPECT_FALSE (c->progressComponent.isVisible());
}

TEST_F (Layout, RepeatedLogLinesAreRecordedButPauseOnce)
{
    auto c = start (TestPackage::demo());

    // A line that changes the status pumps the message loop (a pending
    // message gets handled); the same line again does not.
    auto pumps = [&] (const juce::String& line)
    {
        // The flag is set only if the queued call runs during `appendToLog`, i.e. if that call
        // pumped the loop. The dispatch afterwards drains the queue so the next call starts clean.
        auto handled = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([handled] { *handled = true; });
        c->appendToLog (line);
        const bool result = *handled;
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        return result;
    };
    EXPECT_TRUE (pumps ("Create File: x"));
    EXPECT_FALSE (pumps ("Create File: x"));

    // Both lines stay in the log editor; only the pause is skipped.
    EXPECT_EQ (c->setupLogEditor.getText(), "Create File: x\nCreate File: x\n");
    EXPECT_EQ (c->progressComponent.statusLine, "Create File: x");

    // An empty line clears the status and appends a blank line to the log.
    c->appendToLog ({});
    EXPECT_EQ (c->progressComponent.statusLine, "");
    EXPECT_TRUE (c->setupLogEditor.getText().endsWith ("x\n\n"));
}
