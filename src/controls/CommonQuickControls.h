// Three small controls: TQuickLabel (the windowless caption drawn with the toolkit's fonts),
// TVectorGradient (a windowless shading layer over what lies beneath, shaded in bands on the
// shared worker pool) and TQuickBorderedControl (the windowed base of controls with a toolkit
// border in their non-client area). Each wraps its face (QuickLabelFace.h, VectorGradientPaint.h,
// QuickBorderedFace.h) and adds the control's side: properties that repaint, sizes and scaling.
//
// Threads: interface thread only. A label draws with its own quick font, a gradient holds a job on the worker pool
// (from creation to destruction); the bordered control borrows its parent's background colour.
#pragma once

#include <string>

#include "QuickBorderedFace.h"
#include "QuickControls.h"
#include "QuickLabelFace.h"
#include "VectorGradientPaint.h"

class TQuickLabel : public TQuickGraphicControl {
 public:
  explicit TQuickLabel(vcl::TComponent* Owner);
  const char* ClassName() const override { return "TQuickLabel"; }

  TQuickLabelFace& Face() { return Face_; }
  TQuickLabelOptions Options() const { return Face_.Options(); }
  void SetOptions(TQuickLabelOptions Value);
  TAlignment Alignment() const { return Face_.Alignment(); }
  void SetAlignment(TAlignment Value);
  TQuickLabelStyle Style() const { return Face_.Style; }
  void SetStyle(TQuickLabelStyle Value);
  TTextLayout Layout() const { return Face_.Layout; }
  void SetLayout(TTextLayout Value);

  // Measures the caption and applies the bounds it asks for (anchors kept out of it).
  void AutoSize();

  void SetText(const std::string& Value) override;
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;
  void ChangeScale(int32_t M, int32_t D) override;
  void Loaded() override;
  vcl::TRect GetRect_Outside() const override;
  void Dispatch(vcl::TMessage& Message) override;

 protected:
  void Paint() override;

 private:
  void RefreshLayout();
  void UpdateOutside();
  TQuickLabelFace Face_;
  bool Sizing_ = false;
};

class TVectorGradient : public TQuickGraphicControl {
 public:
  explicit TVectorGradient(vcl::TComponent* Owner);
  const char* ClassName() const override { return "TVectorGradient"; }

  // Plain values read at the next paint, except the style, which repaints.
  TVectorGradientLook Look;
  void SetStyle(TVectorGradientStyle Value);
  TGradientBandJob& Job() { return Job_; }
  // Bands of the last paint (0: nothing drawn); a repaint over unchanged pixels copies the kept
  // paint and reports that paint's bands.
  int32_t LastBands() const { return LastBands_; }
  const TGradientShadeCache& Cache() const { return Cache_; }
  // Its paint is the kept shading alone, which stamps the layer; a subclass that draws more
  // must answer false.
  bool PaintsStampedLayer() const override { return true; }

 protected:
  void Paint() override;

 private:
  TGradientBandJob Job_;
  TGradientShadeCache Cache_;
  int32_t LastBands_ = 0;
};

class TQuickBorderedControl : public TExtraQuickCustomControl {
 public:
  explicit TQuickBorderedControl(vcl::TComponent* Owner);
  const char* ClassName() const override { return "TQuickBorderedControl"; }

  uint8_t BorderStyle() const { return BorderStyle_; }
  void SetBorderStyle(uint8_t Value);
  int32_t BevelDepth() const { return BevelDepth_; }
  void SetBevelDepth(int32_t Value);
  const TBorderColors& BevelColors() const { return BevelColors_; }
  // The client rectangle: the window less the border on every side (own coordinates).
  virtual void GetInnerRect(vcl::TRect& R) const;

  void Dispatch(vcl::TMessage& Message) override;

 private:
  // Paints its own window: not a member of another paint host.
  bool PaintsOwnWindow() const;
  void UpdateBevelColors();
  uint8_t BorderStyle_ = bsNone;
  int32_t BevelDepth_ = DefaultBevelDepth;
  TBorderColors BevelColors_;
};
