# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# What the test scripts look for in pictures of the program's window,
# whatever window system took them: where the balance box is, the points and
# colours that show the fare box painted, red ink, and whether two pictures
# are the same. window_steps.sh (X) and wayland_checks.sh bring it in.
# Changes nothing of the caller's but these variables. Needs imagemagick.

# same_image A B: the two pictures are identical, pixel for pixel.
same_image() {
    [[ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" == 0 ]]
}

# colours_at IMAGE X,Y...: each point's colour as R,G,B, separated by spaces.
colours_at() {
    local image=$1 point format=
    shift
    for point; do
        format+="%[fx:int(255*p{$point}.r)],%[fx:int(255*p{$point}.g)],%[fx:int(255*p{$point}.b)] "
    done
    convert "$image" -format "${format% }" info:
}

# red_ink_pixels IMAGE GEOMETRY: how many pixels of that part are red ink.
# Red (255, 0, 0) drawn over the window's grey or a box's yellow, or over any
# background whose red and green are equal, leaves R - G at 255 times the
# share of red; a pixel is red ink where that share is at least a half.
red_ink_pixels() {
    convert "$1" -crop "$2" +repage -fx '(r - g) >= 0.5 ? 1 : 0' -format '%[fx:int(mean * w * h + 0.5)]' info:
}

# Where the insides of the balance box and the coin slot are, and points
# that show the window's background, the reader's orange face, and the two
# boxes' yellow.
balance_box=211x35+131+91
coin_slot=171x21+123+299
painted_points=('4,80' '60,170' '340,124' '290,318')
painted_colours="192,192,192 255,128,0 255,255,128 255,255,128"
