#!/usr/bin/env bash
# Paints the page background images (assets/bg/<page key>.webp) with ImageMagick.
# Every picture is abstract: a sky-like gradient with soft glows and a few calm shapes on
# the right half, because the layout fades the left side and the bottom into the page.
# Usage: assets/tools/make-backgrounds.sh [page key...]   (no argument: all of them)
set -euo pipefail
cd "$(dirname "$0")/.."
out_dir=bg
mkdir -p "$out_dir"

W=1920
H=720
QUALITY=${QUALITY:-78}

# Layers are appended to one convert command; each one is composited over the picture so far.
args=()

canvas() { W=$1; H=$2; args=(); }

# Straight two-colour gradient; the angle follows ImageMagick (0 = upwards, 90 = to the right).
sky() { args+=(-size "${W}x${H}" -define "gradient:angle=$1" "gradient:$2-$3"); }

# Vertical three-colour gradient with the middle colour at fraction $4 of the height.
sky3() {
    local top=$(( H * $4 / 100 ))
    args+=("(" -size "${W}x${top}" "gradient:$1-$2" ")"
           "(" -size "${W}x$(( H - top ))" "gradient:$2-$3" ")" -append)
}

layer() { args+=("(" "$@" ")" -composite); }

# A soft glow: a disc painted at a quarter of the size, blurred and scaled up.
glow() { # x y radius colour [blur]
    local x=$(( $1 / 4 )) y=$(( $2 / 4 )) r=$(( $3 / 4 )) blur=${5:-$(( $3 / 8 ))}
    layer -size "$(( W / 4 ))x$(( H / 4 ))" xc:none -fill "$4" \
        -draw "circle $x,$y $(( x + r )),$y" -blur "0x$(( blur / 2 + 1 ))" -resize "${W}x${H}!"
}

# A crisp disc with an anti-aliased edge.
disc() { # x y radius colour
    layer -size "${W}x${H}" xc:none -fill "$4" -draw "circle $1,$2 $(( $1 + $3 )),$2"
}

ring() { # x y radius colour width
    layer -size "${W}x${H}" xc:none -fill none -stroke "$4" -strokewidth "$5" \
        -draw "circle $1,$2 $(( $1 + $3 )),$2"
}

# Rounded rectangle rotated about its centre.
card() { # cx cy width height radius angle colour
    local w=$3 h=$4 pad=$(( $3 > $4 ? $3 : $4 ))
    local side=$(( pad * 3 / 2 ))
    layer "(" -size "${side}x${side}" xc:none -fill "$7" \
        -draw "roundrectangle $(( (side - w) / 2 )),$(( (side - h) / 2 )) $(( (side + w) / 2 )),$(( (side + h) / 2 )) $5,$5" \
        -background none -rotate "$6" ")" -gravity northwest -geometry "+$(( $1 - side / 2 ))+$(( $2 - side / 2 ))" \
        -size "${W}x${H}" xc:none +swap -composite
}

# Rolling hills: the sum of two sines from x=0 to the right edge, filled down to the bottom.
hills() { # base_y amplitude wavelength phase colour [blur]
    local path
    path=$(awk -v w="$W" -v h="$H" -v b="$1" -v a="$2" -v l="$3" -v p="$4" 'BEGIN {
        printf "M 0,%d", h;
        for (x = 0; x <= w; x += 24) {
            y = b + a * sin(6.2832 * x / l + p) + a * 0.35 * sin(6.2832 * x / (l * 0.37) + p * 2.1);
            printf " L %d,%.1f", x, y;
        }
        printf " L %d,%d Z", w, h }')
    layer -size "${W}x${H}" xc:none -fill "$5" -draw "path '$path'" -blur "0x${6:-0}"
}

# A mountain range: peaks at seeded random places, straight flanks.
mountains() { # base_y peak_height seed colour count
    local path
    path=$(awk -v w="$W" -v h="$H" -v b="$1" -v ph="$2" -v s="$3" -v n="$5" 'BEGIN {
        srand(s); printf "M 0,%d L 0,%d", h, b;
        step = w / n;
        for (i = 0; i < n; i++) {
            px = i * step + step * (0.3 + 0.4 * rand());
            py = b - ph * (0.45 + 0.55 * rand());
            vx = (i + 1) * step; vy = b - ph * 0.25 * rand();
            printf " L %.0f,%.0f L %.0f,%.0f", px, py, vx, vy;
        }
        printf " L %d,%d Z", w, h }')
    layer -size "${W}x${H}" xc:none -fill "$4" -draw "path '$path'"
}

# Gentle horizontal wave lines (water, ruled paper), drawn as strokes.
waves() { # from_y to_y gap amplitude wavelength colour width x_from
    local paths
    paths=$(awk -v w="$W" -v y0="$1" -v y1="$2" -v g="$3" -v a="$4" -v l="$5" -v x0="${8:-0}" 'BEGIN {
        for (y = y0; y <= y1; y += g) {
            printf "path '\''M %d,%.1f", x0, y + a * sin(6.2832 * x0 / l + y);
            for (x = x0 + 24; x <= w; x += 24) printf " L %d,%.1f", x, y + a * sin(6.2832 * x / l + y);
            printf "'\'' " } }')
    layer -size "${W}x${H}" xc:none -fill none -stroke "$6" -strokewidth "$7" -draw "$paths"
}

# A smooth curve through points given as "x,y x,y …", filled down to the bottom edge.
area() { # colour points...
    local colour=$1; shift
    layer -size "${W}x${H}" xc:none -fill "$colour" -draw "path 'M $1 ${*:2} L $W,$H L ${1%%,*},$H Z'"
}

polyline() { # colour width points...
    local colour=$1 width=$2; shift 2
    layer -size "${W}x${H}" xc:none -fill none -stroke "$colour" -strokewidth "$width" \
        -draw "stroke-linecap round stroke-linejoin round path 'M $1 ${*:2}'"
}

# A leaf: two arcs between its tips, with a midrib, turned about its centre.
leaf() { # cx cy length width angle colour rib_colour
    local half=$(( $3 / 2 ))
    layer -size "${W}x${H}" xc:none -fill "$6" \
        -draw "translate $1,$2 rotate $5 path 'M -$half,0 Q 0,-$4 $half,0 Q 0,$4 -$half,0 Z'" \
        -fill none -stroke "$7" -strokewidth 3 \
        -draw "translate $1,$2 rotate $5 path 'M -$(( half - 30 )),0 Q 0,-$(( $4 / 6 )) $(( half - 30 )),0'"
}

finish() { # name
    convert "${args[@]}" -strip -quality "$QUALITY" -define webp:method=6 "$out_dir/$1.webp"
    printf '%-14s %6d bytes\n' "$1" "$(stat -c %s "$out_dir/$1.webp")"
}

paint_today() { # dawn: a warm sun over soft hills
    canvas 1920 720
    sky3 '#f3c9b4' '#f8e4d2' '#dfe7f1' 55
    glow 1380 300 520 'rgba(255,214,160,0.75)'
    disc 1380 330 86 'rgba(255,238,208,0.95)'
    hills 470 34 1500 0.6 'rgba(214,170,170,0.55)'
    hills 530 28 1100 2.2 'rgba(184,150,170,0.55)'
    hills 600 22 900 4.0 'rgba(150,140,178,0.5)'
    finish today
}

paint_goals() { # layered mountain ranges fading into a cool sky
    canvas 1920 720
    sky3 '#aac0e0' '#dbe5f2' '#eef2f8' 60
    glow 1500 160 380 'rgba(255,255,255,0.7)'
    mountains 470 300 11 'rgba(150,172,206,0.75)' 5
    mountains 540 230 23 'rgba(110,136,180,0.75)' 7
    mountains 620 150 37 'rgba(84,108,156,0.6)' 9
    finish goals
}

paint_tasks() { # stacked cards on a mint ground
    canvas 1920 720
    sky 135 '#d5ede6' '#f1f7f5'
    glow 1450 260 520 'rgba(150,214,198,0.55)'
    card 1180 330 420 250 36 -8 'rgba(255,255,255,0.55)'
    card 1440 280 420 250 36 6 'rgba(120,190,175,0.45)'
    card 1690 380 420 250 36 -4 'rgba(70,150,140,0.35)'
    card 1440 290 300 24 12 6 'rgba(255,255,255,0.6)'
    card 1450 345 220 24 12 6 'rgba(255,255,255,0.5)'
    finish tasks
}

paint_habits() { # rows of dots growing day by day
    canvas 1920 720
    sky 135 '#dfe9d3' '#f4f7ee'
    glow 1500 300 560 'rgba(170,205,150,0.5)'
    local row col x y r
    for row in 0 1 2 3; do
        for col in 0 1 2 3 4 5 6; do
            x=$(( 1000 + col * 118 )); y=$(( 150 + row * 118 ))
            r=$(( 14 + (col + row) * 3 ))
            disc "$x" "$y" "$r" "rgba($(( 110 - row * 12 )),$(( 160 - row * 6 )),$(( 110 - row * 10 )),0.$(( 35 + col * 6 )))"
        done
    done
    finish habits
}

paint_health() { # leaves and water-like glows
    canvas 1920 720
    sky 120 '#d3eee6' '#eef8f3'
    glow 1250 250 420 'rgba(140,210,190,0.55)'
    glow 1650 380 460 'rgba(180,228,200,0.6)'
    leaf 1330 330 460 150 -32 'rgba(95,175,140,0.4)' 'rgba(255,255,255,0.35)'
    leaf 1590 300 520 170 -62 'rgba(60,150,130,0.35)' 'rgba(255,255,255,0.3)'
    leaf 1500 440 380 120 8 'rgba(150,210,175,0.5)' 'rgba(255,255,255,0.4)'
    disc 1760 160 54 'rgba(255,255,255,0.55)'
    finish health
}

paint_finance() { # a calm rising chart in teal and gold
    canvas 1920 720
    sky 130 '#cfe1e4' '#f3eee2'
    glow 1600 180 420 'rgba(240,205,130,0.5)'
    area 'rgba(90,150,160,0.3)' 300,600 L 500,580 L 700,560 L 900,520 L 1100,540 L 1300,460 L 1500,420 L 1700,330 L 1920,280
    area 'rgba(60,120,135,0.35)' 300,650 L 500,640 L 700,620 L 900,600 L 1100,590 L 1300,540 L 1500,520 L 1700,450 L 1920,420
    polyline 'rgba(205,160,70,0.85)' 6 300,520 L 500,500 L 700,470 L 900,430 L 1100,450 L 1300,360 L 1500,320 L 1700,230 L 1920,190
    local x
    for x in 1300 1500 1700; do
        disc "$x" $(( x == 1300 ? 360 : x == 1500 ? 320 : 230 )) 11 'rgba(205,160,70,0.95)'
    done
    finish finance
}

paint_calendar() { # a grid of soft day cells, a few of them marked
    canvas 1920 720
    sky 135 '#dcd8f0' '#f3f1fa'
    glow 1500 280 560 'rgba(180,170,230,0.5)'
    local row col alpha
    for row in 0 1 2 3 4; do
        for col in 0 1 2 3 4 5 6; do
            alpha=$(( (row * 7 + col) % 5 == 2 ? 45 : 18 ))
            card $(( 1000 + col * 122 )) $(( 110 + row * 112 )) 100 90 18 0 "rgba(120,105,190,0.$alpha)"
        done
    done
    card $(( 1000 + 4 * 122 )) $(( 110 + 2 * 112 )) 100 90 18 0 'rgba(240,160,140,0.6)'
    finish calendar
}

paint_business() { # a skyline at golden hour
    canvas 1920 720
    sky3 '#cdd6e2' '#efe3d2' '#efe9df' 70
    glow 1500 330 420 'rgba(245,190,120,0.6)'
    local i x w h
    for i in 0 1 2 3 4 5 6 7 8 9; do
        x=$(( 940 + i * 100 )); w=$(( 70 + (i * 37) % 40 )); h=$(( 220 + (i * 73) % 230 ))
        card $(( x + w / 2 )) $(( 700 - h / 2 )) "$w" $(( h + 40 )) 6 0 "rgba(95,113,137,0.$(( 45 + (i * 13) % 30 )))"
    done
    finish business
}

paint_support() { # warm overlapping glows, like lights out of focus
    canvas 1920 720
    sky 140 '#f0d8e2' '#f1e9f5'
    glow 1200 260 300 'rgba(240,170,190,0.55)'
    glow 1500 360 380 'rgba(200,170,230,0.55)'
    glow 1750 200 280 'rgba(255,205,180,0.6)'
    disc 1330 230 70 'rgba(255,255,255,0.35)'
    disc 1620 300 110 'rgba(255,255,255,0.25)'
    disc 1480 470 50 'rgba(255,255,255,0.3)'
    disc 1800 420 40 'rgba(255,255,255,0.35)'
    finish support
}

paint_account() { # concentric rings around a quiet centre
    canvas 1920 720
    sky 135 '#d3deea' '#eff3f8'
    glow 1520 300 420 'rgba(160,190,225,0.55)'
    local r
    for r in 90 170 250 330 410; do
        ring 1520 300 "$r" "rgba(70,105,150,0.$(( 40 - r / 20 )))" 3
    done
    disc 1520 300 40 'rgba(70,105,150,0.35)'
    finish account
}

paint_journal() { # a ruled page and a drop of ink
    canvas 1920 720
    sky 135 '#eee2cd' '#f8f3ea'
    glow 1500 300 520 'rgba(230,205,165,0.5)'
    local rules="" y
    for y in $(seq 110 44 470); do rules+="line 70,$y 690,$y "; done
    args+=("(" -size 760x520 xc:none -fill 'rgba(255,253,247,0.8)' -draw 'roundrectangle 0,0 759,519 24,24'
           -stroke 'rgba(120,140,175,0.3)' -strokewidth 2 -draw "$rules"
           -stroke 'rgba(210,120,110,0.35)' -draw 'line 40,30 40,490'
           -background none -rotate -6 ")" -geometry +1020+50 -composite)
    disc 1650 210 22 'rgba(60,80,140,0.6)'
    finish journal
}

paint_relationships() { # two warm circles leaning into each other
    canvas 1920 720
    sky 135 '#f6d5cd' '#faede8'
    glow 1450 300 520 'rgba(245,170,160,0.45)'
    disc 1360 310 170 'rgba(230,120,120,0.35)'
    disc 1570 310 170 'rgba(240,160,120,0.35)'
    disc 1465 310 60 'rgba(255,255,255,0.3)'
    finish relationships
}

paint_friends() { # a sunny cluster of circles of every size
    canvas 1920 720
    sky 135 '#f8e3b7' '#fbf4e4'
    glow 1450 300 520 'rgba(250,200,120,0.5)'
    disc 1250 300 110 'rgba(240,150,90,0.35)'
    disc 1440 240 90 'rgba(250,190,80,0.45)'
    disc 1600 340 130 'rgba(230,120,110,0.3)'
    disc 1420 430 70 'rgba(120,180,170,0.35)'
    disc 1780 220 60 'rgba(150,160,220,0.35)'
    finish friends
}

paint_travel() { # a sun over the sea and a far shore
    canvas 1920 720
    sky3 '#a7cbe6' '#e9f2f7' '#8fbfd9' 58
    glow 1450 300 300 'rgba(255,236,200,0.8)'
    disc 1450 330 70 'rgba(255,246,225,0.95)'
    hills 418 14 1300 1.4 'rgba(110,150,170,0.55)' 1
    layer -size "${W}x$(( H - 420 ))" gradient:'#78aed0-#a9d0e4' -geometry +0+420
    waves 450 700 34 4 420 'rgba(255,255,255,0.3)' 2 0
    finish travel
}

paint_login() { # twilight over hills, for the full-window sign-in screen
    canvas 1920 1080
    sky3 '#34507a' '#8da7cb' '#f0c7b0' 62
    glow 1300 640 520 'rgba(255,200,170,0.55)'
    local i
    for i in 0 1 2 3 4 5 6 7 8 9 10 11; do
        disc $(( 180 + (i * 523) % 1700 )) $(( 60 + (i * 197) % 330 )) $(( 2 + i % 3 )) 'rgba(255,255,255,0.7)'
    done
    hills 760 40 1700 0.4 'rgba(92,100,140,0.7)'
    hills 840 34 1200 2.0 'rgba(60,72,112,0.8)'
    hills 930 26 900 3.7 'rgba(38,50,84,0.9)'
    finish login
}

keys=(account business calendar finance friends goals habits health journal login
      relationships support tasks today travel)
for key in "${@:-${keys[@]}}"; do
    "paint_$key"
done
