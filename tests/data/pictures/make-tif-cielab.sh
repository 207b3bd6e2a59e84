#!/usr/bin/env bash
# Makes tif-cielab-pil-8x1.tif: eight sRGB colours (red, green, blue, white,
# black, grey 128, (32,64,128), (200,150,50)) turned into CIELab by the
# system Python's imaging module and its colour management, saved as an
# uncompressed CIELab TIFF. Run once from this folder; the result is committed.
set -euo pipefail
/usr/bin/python3 - <<'PY'
from PIL import Image, ImageCms
colours = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255), (0, 0, 0), (128, 128, 128),
           (32, 64, 128), (200, 150, 50)]
rgb = Image.new("RGB", (len(colours), 1))
rgb.putdata(colours)
to_lab = ImageCms.buildTransform(ImageCms.createProfile("sRGB"), ImageCms.createProfile("LAB"), "RGB", "LAB")
ImageCms.applyTransform(rgb, to_lab).save("tif-cielab-pil-8x1.tif")
PY
