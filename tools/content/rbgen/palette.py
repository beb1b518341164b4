"""The one palette of the whole pack: deep indigo night, lilac panels, neon pink, cyan and gold.

The label colours the game itself uses (lilac (208, 170, 254), periwinkle (161, 185, 245), cyan
(113, 247, 255), pink (249, 170, 254)) are part of it, so text always reads on the art.
"""

INK = (14, 10, 36)
NIGHT = (26, 20, 66)
DEEP = (42, 32, 100)
PANEL = (56, 44, 128)
PANEL_HI = (82, 66, 172)
LINE = (132, 152, 252)
PERI = (161, 185, 245)
LILAC = (208, 170, 254)
PALE = (240, 232, 255)
PINK = (242, 84, 244)
ROSE = (255, 120, 200)
MAGENTA = (190, 48, 170)
CYAN = (113, 247, 255)
TEAL = (36, 178, 214)
BLUE = (62, 98, 218)
GOLD = (255, 206, 70)
AMBER = (240, 150, 40)
GREEN = (92, 226, 140)
LEAF = (40, 170, 100)
RED = (255, 72, 96)
CRIMSON = (190, 30, 60)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
SLATE = (120, 112, 160)
STEEL = (70, 66, 104)
GUNMETAL = (48, 46, 70)

# Button faces: (top colour, bottom colour, rim colour)
FACES = {
    "pink": (ROSE, MAGENTA, (255, 190, 240)),
    "cyan": (CYAN, TEAL, (200, 255, 255)),
    "gold": (GOLD, AMBER, (255, 236, 170)),
    "violet": (PANEL_HI, PANEL, LINE),
    "green": (GREEN, LEAF, (200, 255, 220)),
    "red": (RED, CRIMSON, (255, 180, 190)),
    "muted": (PALE, LILAC, WHITE),
    "dark": (DEEP, NIGHT, LINE),
}

# Accent colours that tell catalog items apart (skins, guns, songs), in a fixed order.
ACCENTS = [PINK, CYAN, GOLD, GREEN, ROSE, LINE, AMBER, RED, LILAC, TEAL]


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def with_alpha(c, a):
    return (c[0], c[1], c[2], a)
