"""Drawn by stages.median_of_three."""
import stages

stages.median_of_three()
