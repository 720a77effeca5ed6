#pragma once
// Text: a UI text element. Defaults: font size 14, line spacing 1, normal
// style, upper-left alignment, wrap horizontally, truncate vertically, rich text on, best fit
// off (10..40). The font defaults to "NotoSans" (with its Arabic fallback).
//
// Layout: cachedTextGenerator() is the layout of the last canvas update. After a change of the
// text or a setting it is stale until the next Canvas::UpdateCanvases() (run every frame before
// input and before drawing) or Canvas::ForceUpdateCanvases(). Its numbers are in generator
// pixels (canvas units x the canvas scale factor): divide by canvas()->scaleFactor() for local
// units. The layout is kept until the text, a setting, the rect size, the scale factor or the
// glyph atlas changes, so an unchanging text costs nothing per frame.
//
// Colour changes (tweens) never re-lay out the text. Colour tags keep their colour but fade with
// the element's alpha.

#include <memory>
#include <string>
#include <string_view>

#include "platform/ui/Graphic.h"
#include "platform/ui/TextLayout.h"

namespace gf {

class Text : public Graphic {
public:
    Text();
    Text(const Text& other);

    const std::string& text() const { return text_; }
    void SetText(std::string_view text);

    const std::shared_ptr<Font>& font() const { return font_; }
    void SetFont(std::shared_ptr<Font> font);
    int fontSize() const { return settings_.fontSize; }
    void SetFontSize(int size);
    FontStyle fontStyle() const { return settings_.fontStyle; }
    void SetFontStyle(FontStyle style) { Change(settings_.fontStyle, style); }
    float lineSpacing() const { return settings_.lineSpacing; }
    void SetLineSpacing(float spacing) { Change(settings_.lineSpacing, spacing); }
    bool supportRichText() const { return settings_.richText; }
    void SetSupportRichText(bool on) { Change(settings_.richText, on); }
    TextAnchor alignment() const { return settings_.textAnchor; }
    void SetAlignment(TextAnchor a) { Change(settings_.textAnchor, a); }
    HorizontalWrapMode horizontalOverflow() const { return settings_.horizontalOverflow; }
    void SetHorizontalOverflow(HorizontalWrapMode m) { Change(settings_.horizontalOverflow, m); }
    VerticalWrapMode verticalOverflow() const { return settings_.verticalOverflow; }
    void SetVerticalOverflow(VerticalWrapMode m) { Change(settings_.verticalOverflow, m); }
    bool resizeTextForBestFit() const { return settings_.resizeTextForBestFit; }
    void SetResizeTextForBestFit(bool on) { Change(settings_.resizeTextForBestFit, on); }
    int resizeTextMinSize() const { return settings_.resizeTextMinSize; }
    void SetResizeTextMinSize(int s) { Change(settings_.resizeTextMinSize, s); }
    int resizeTextMaxSize() const { return settings_.resizeTextMaxSize; }
    void SetResizeTextMaxSize(int s) { Change(settings_.resizeTextMaxSize, s); }

    // The layout of the last canvas update (see above).
    const TextLayout& cachedTextGenerator() const { return layout_; }
    // This element's settings for a layout of `extents` (canvas units) at scale 1, with
    // everything else as the element has it (the right-to-left re-flow lays out with them).
    TextGenerationSettings GetGenerationSettings(Vector2 extents) const;
    // Size the text wants with its settings (canvas units): the widest line, and the height of
    // all lines when wrapped to the current width.
    float preferredWidth();
    float preferredHeight();

    void Rebuild(float scaleFactor) override;
    void Submit(const UIDrawContext& ctx) override;

private:
    template <class T>
    void Change(T& field, T value) {
        if (!(field == value)) {
            field = value;
            dirty_ = true;
        }
    }

    std::string text_;
    std::shared_ptr<Font> font_;
    TextGenerationSettings settings_;   // font pointer, extents and scale are filled at rebuild
    TextLayout layout_;
    TextGenerationSettings laidOut_;    // the settings layout_ was made with
    bool dirty_ = true;
};

}  // namespace gf
