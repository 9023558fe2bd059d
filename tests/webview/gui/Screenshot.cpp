/*
 * Copies a rectangle of the X11 root window into a JUCE image and writes it as a PNG, over a
 * display connection opened and closed within each call.
 */
#include "Screenshot.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace guitest
{
bool saveScreenshot (juce::Rectangle<int> area, const juce::File& png)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    bool saved = false;
    // An empty area takes no grab, so the call returns false and leaves an existing file as it
    // was.
    auto* xImage = area.isEmpty() ? nullptr
                                  : XGetImage (display,
                                               DefaultRootWindow (display),
                                               area.getX(),
                                               area.getY(),
                                               (unsigned) area.getWidth(),
                                               (unsigned) area.getHeight(),
                                               AllPlanes,
                                               ZPixmap);
    if (xImage != nullptr)
    {
        juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // Expects red in bits 16-23: 0x336699 gives red 0x33, green 0x66 and blue 0x99, as
                // the casts drop the higher bits.
                const auto p = XGetPixel (xImage, x, y);
                image.setPixelAt (
                    x, y, juce::Colour ((juce::uint8) (p >> 16), (juce::uint8) (p >> 8), (juce::uint8) p));
            }
        XDestroyImage (xImage);
        // FileOutputStream appends to an existing file, so an old picture must go first.
        png.deleteFile();
        juce::FileOutputStream out (png);
        saved = out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
    }
    XCloseDisplay (display);
    return saved;
}

juce::File screenshotFolder()
{
    const auto dir = juce::File::getCurrentWorkingDirectory().getChildFile ("screenshots");
    dir.createDirectory();
    return dir;
}
} // namespace guitest
