/*
 * Styles the installer's message boxes. They are white, with a black frame and black text, built
 * by the V2 factory and then enlarged, and they carry a glyph icon drawn in the text colour. The
 * constructor also loads two fonts embedded in the binary into public typeface fields.
 */
#include "app/look_and_feel.h"

#include "BinaryData.h"

MyLookAndFeel::MyLookAndFeel()
{
    // drawAlertBox reads these ids back through findColour for the frame, fill, icon and text.
    setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xFFFFFFFF));
    setColour (juce::AlertWindow::outlineColourId, juce::Colour (0xFF000000));
    setColour (juce::AlertWindow::textColourId, juce::Colour (0xFF000000));
    setColour (juce::ComboBox::outlineColourId, juce::Colour (0xFF000000));

    // Made from font data compiled into the binary, so no font file is read at run time.
    regularTypeface = juce::Typeface::createSystemTypefaceFor (BinaryData::RubikRegular_goo_ttf,
                                                                (size_t) BinaryData::RubikRegular_goo_ttfSize);
    boldItalicTypeface = juce::Typeface::createSystemTypefaceFor (BinaryData::RubikBoldItalic_goo_ttf,
                                                                   (size_t) BinaryData::RubikBoldItalic_goo_ttfSize);
}

juce::AlertWindow* MyLookAndFeel::createAlertWindow (const juce::String& title, const juce::String& message,
                                                     const juce::String& button1, const juce::String& button2,
                                                     const juce::String& button3, juce::MessageBoxIconType iconType,
                                                     int numButtons, juce::Component* associatedComponent)
{
    auto* box = juce::LookAndFeel_V2::createAlertWindow (title, message, button1, button2, button3,
                                                         iconType, numButtons, associatedComponent);
    // Grows the box by 25 pixels on each side: a 300x150 box at 100,100 becomes 350x200 at 75,75.
    box->setBounds (box->getBounds().expanded (25));

    // Only text buttons move, 25 right and 40 down, into the wider frame; other children keep
    // their places.
    for (auto* child : box->getChildren())
        if (dynamic_cast<juce::TextButton*> (child) != nullptr)
            child->setTopLeftPosition (child->getX() + 25, child->getY() + 40);

    return box;
}

void MyLookAndFeel::drawAlertBox (juce::Graphics& g, juce::AlertWindow& alert,
                                  const juce::Rectangle<int>& textArea, juce::TextLayout& textLayout)
{
    const int w = alert.getWidth();
    const int h = alert.getHeight();

    g.setColour (alert.findColour (juce::AlertWindow::outlineColourId));
    // The 2-pixel stroke is centred on the box edge, so one pixel of it lies inside; the clip and
    // fill start past that pixel and leave the frame visible.
    g.drawRoundedRectangle (0.0f, 0.0f, (float) w, (float) h, 4.0f, 2.0f);

    // jmax keeps the size non-negative for a box under 2 pixels wide or high.
    const juce::Rectangle<int> inner (1, 1, juce::jmax (0, w - 2), juce::jmax (0, h - 2));
    g.reduceClipRegion (inner);
    g.setColour (alert.findColour (juce::AlertWindow::backgroundColourId));
    g.fillRoundedRectangle (inner.toFloat(), 4.0f);

    // The icon is at most 130 pixels and at most the inner height plus 20. With extra components
    // or three buttons it is also capped at the text height plus 50; for example, text 40 high
    // gives 90.
    int iconSize = juce::jmin (130, inner.getHeight() + 20);
    if (alert.containsAnyExtraComponents() || alert.getNumButtons() > 2)
        iconSize = juce::jmin (iconSize, textArea.getHeight() + 50);

    int iconSpaceUsed = 0;
    if (alert.getAlertType() != juce::MessageBoxIconType::NoIcon)
    {
        // Warning shows '!', info shows 'i', and any other icon type shows '?'.
        const char character = alert.getAlertType() == juce::MessageBoxIconType::WarningIcon ? '!'
                             : alert.getAlertType() == juce::MessageBoxIconType::InfoIcon    ? 'i'
                                                                                              : '?';
        // A tenth of the size past the top-left corner: a 130 icon starts at -13,-13.
        const juce::Rectangle<int> iconRect (iconSize / -10, iconSize / -10, iconSize, iconSize);

        juce::GlyphArrangement glyphs;
        glyphs.addFittedText (juce::Font ((float) iconSize * 0.9f, juce::Font::bold),
                              juce::String::charToString ((juce::juce_wchar) (juce::uint8) character),
                              (float) iconRect.getX(), (float) iconRect.getY(),
                              (float) iconRect.getWidth(), (float) iconRect.getHeight(),
                              juce::Justification::centred, 0, 0.0f);
        juce::Path icon;
        glyphs.createPath (icon);
        // The glyph becomes a path so it can be filled in the text colour.
        icon.setUsingNonZeroWinding (true);

        g.setColour (alert.findColour (juce::AlertWindow::textColourId));
        if (! g.isClipEmpty() && ! icon.isEmpty())
            g.fillPath (icon);

        // The text starts past the icon's full size, even though the icon is shifted a tenth of
        // that size to the left.
        iconSpaceUsed = iconSize;
    }

    g.setColour (alert.findColour (juce::AlertWindow::textColourId));
    // The text begins 30 down and ends the button height plus 20 above the bottom, so it stays
    // clear of the buttons.
    textLayout.draw (g, juce::Rectangle<int> (iconSpaceUsed + 1, 30, w - 2,
                                              (h - 2) - getAlertWindowButtonHeight() - 20).toFloat());
}

int MyLookAndFeel::getAlertBoxWindowFlags()
{
    // Returns only windowAppearsOnTaskbar, so each box gets a taskbar entry.
    return juce::ComponentPeer::windowAppearsOnTaskbar;
}
