// Animated GIFs for the editor's tests: one written from plain coloured frames, and the
// frames, delays and loop count of a GIF file decoded again (a built page's animation).
#pragma once

#include "imaging/LeadBitmap.h"
#include "objects/AnimationObject.h"

#include <QImage>
#include <QString>
#include <memory>
#include <vector>

// Frames of one colour each, size w x h, with the delays (hundredths of a second); loops
// endlessly. False when it cannot be written.
inline bool WriteColouredGif(const QString& path, int w, int h, const std::vector<QRgb>& colours,
                             const std::vector<int>& delays)
{
    CLeadBitmapList list;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colours[i]);
        CLeadBitmap frame;
        if (frame.FromImage(image, 24) != CLeadBitmap::kSuccess)
            return false;
        frame.SetDelay(delays[i]);
        if (list.InsertItem(frame) != CLeadBitmap::kSuccess)
            return false;
    }
    LeadSaveOptions options;
    options.Flags = LeadSaveOptions::kLoop;
    options.Loop = 0;
    return list.Save(path, CLeadBitmap::kFormatGif, 8, 0, &options) == CLeadBitmap::kSuccess;
}

struct SDecodedGif {
    std::vector<QImage> frames; // Format_RGB32
    std::vector<int> delays;
    int loop = -1;
};

inline SDecodedGif DecodeGif(const QString& path)
{
    SDecodedGif decoded;
    CLeadBitmapList list;
    if (list.Load(path, 24, 1) != CLeadBitmap::kSuccess)
        return decoded;
    decoded.loop = list.Loop();
    for (int i = 0; i < list.Count(); ++i) {
        decoded.frames.push_back(list.Item(i)->Image().convertToFormat(QImage::Format_RGB32));
        decoded.delays.push_back(list.Item(i)->Delay());
    }
    return decoded;
}

// The GIF a built page publishes for the animation, decoded.
inline SDecodedGif BuiltGif(CAnimationObject& animation, const QString& folder)
{
    QString path = folder;
    QString name = animation.MakeImageFileName(1);
    animation.WriteImageFiles(path, name, true);
    return DecodeGif(path);
}

inline bool AllGrey(const QImage& image)
{
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            if (qRed(c) != qGreen(c) || qGreen(c) != qBlue(c))
                return false;
        }
    return true;
}
